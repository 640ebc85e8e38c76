// Exact 64- and 128-bit integer steps that the extended arithmetic is built
// from. Where the compiler has a 128-bit integer it does the work; elsewhere
// (or with GAUSS_PORTABLE_WIDE defined) 32-bit halves do, with the same
// results.
#pragma once

#include <bit>
#include <cstdint>

#include "arith/check.h"

namespace gauss {

#if defined(__SIZEOF_INT128__) && !defined(GAUSS_PORTABLE_WIDE)
#define GAUSS_HAVE_INT128 1
__extension__ typedef unsigned __int128 Uint128;
#endif

inline int countLeadingZeros(std::uint64_t x) {
    return std::countl_zero(x);
}

inline std::uint64_t doubleBits(double x) {
    return std::bit_cast<std::uint64_t>(x);
}
inline double bitsDouble(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// (high, low) >>= count, with every bit shifted out jammed into bit 0 of low.
inline void shiftRightJam(std::uint64_t& high, std::uint64_t& low, std::uint32_t count) {
    if (count == 0) return;
    if (count < 64) {
        std::uint64_t lost = low << (64 - count);
        low = (high << (64 - count)) | (low >> count) | (lost != 0 ? 1 : 0);
        high >>= count;
    } else if (count == 64) {
        low = high | (low != 0 ? 1 : 0);
        high = 0;
    } else if (count < 128) {
        std::uint64_t lost = (high << (128 - count)) | low;
        low = (high >> (count - 64)) | (lost != 0 ? 1 : 0);
        high = 0;
    } else {
        low = (high | low) != 0 ? 1 : 0;
        high = 0;
    }
}

// high:low = a * b
inline void multiply64(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
#if defined(GAUSS_HAVE_INT128)
    Uint128 p = static_cast<Uint128>(a) * b;
    high = static_cast<std::uint64_t>(p >> 64);
    low = static_cast<std::uint64_t>(p);
#else
    std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    low = (middle << 32) | (p00 & 0xFFFFFFFFu);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
}

// The quotient of high:low by divisor, with the remainder. Requires
// high < divisor and bit 63 of divisor set, so the quotient fits 64 bits
// (checked in every build: the processor's division instruction below would
// trap otherwise, and the check costs little beside it).
inline std::uint64_t divide128(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                               std::uint64_t& remainder) {
    GAUSS_ASSERT(high < divisor && (divisor >> 63) != 0);
#if defined(GAUSS_HAVE_INT128) && defined(__x86_64__) && defined(__GNUC__)
    // The processor's 128-by-64-bit division: high < divisor, so the quotient
    // fits 64 bits and the instruction cannot fault. The compiler would call
    // a general 128-by-128-bit routine for the division below.
    std::uint64_t q, r;
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(low), "d"(high), "rm"(divisor) : "cc");
    remainder = r;
    return q;
#elif defined(GAUSS_HAVE_INT128)
    Uint128 n = (static_cast<Uint128>(high) << 64) | low;
    std::uint64_t q = static_cast<std::uint64_t>(n / divisor);
    remainder = low - q * divisor; // exact modulo 2^64, and the remainder is below 2^64
    return q;
#else
    // Two steps of schoolbook division by 32-bit digits, the divisor normalized.
    const std::uint64_t d1 = divisor >> 32, d0 = divisor & 0xFFFFFFFFu;
    const std::uint64_t n1 = low >> 32, n0 = low & 0xFFFFFFFFu;
    std::uint64_t q1 = high / d1, r = high - q1 * d1;
    while (q1 > 0xFFFFFFFFu || q1 * d0 > ((r << 32) | n1)) {
        --q1;
        r += d1;
        if (r > 0xFFFFFFFFu) break;
    }
    std::uint64_t mid = ((high << 32) | n1) - q1 * divisor;
    std::uint64_t q0 = mid / d1;
    r = mid - q0 * d1;
    while (q0 > 0xFFFFFFFFu || q0 * d0 > ((r << 32) | n0)) {
        --q0;
        r += d1;
        if (r > 0xFFFFFFFFu) break;
    }
    remainder = ((mid << 32) | n0) - q0 * divisor;
    return (q1 << 32) | q0;
#endif
}

} // namespace gauss
