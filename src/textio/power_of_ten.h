// value * 10^scale in the extended arithmetic, through three tables of
// extended powers of ten: the one scaling that reading a real token and
// writing the real text form share.
#pragma once

#include <cstdint>

#include "arith/check.h"
#include "arith/extended.h"
#include "arith/wide.h"

namespace gauss {

// The power-of-two exponents of the finite non-zero extended values: from
// the smallest subnormal, 2^(1 - 16383 - 63), to the largest binade.
inline constexpr std::int32_t MinBinaryExponent = 1 - ExtendedBias - 63;
inline constexpr std::int32_t MaxBinaryExponent = ExtendedBias;

// floor(e * log10(2)) with log10(2) taken as 19728 / 2^16, a little below
// it: for every e from MinBinaryExponent to MaxBinaryExponent the result is
// the exact floor or, where e * log10(2) lies within 0.08 above a whole
// number, the whole number next to it nearer zero; it is 0 exactly for
// 0 <= e <= 3. The shift of the (possibly negative) product rounds toward
// minus infinity, and the product fits 32 bits with room to spare.
inline std::int32_t floorLog10OfPowerOfTwo(std::int32_t e) {
    GAUSS_ASSERT(e >= MinBinaryExponent && e <= MaxBinaryExponent);
    return (e * 19728) >> 16;
}

// The tables, exposed so that a test can prove every entry.
inline constexpr int SmallPowerCount = 32;  // 10^0 .. 10^31
inline constexpr int MediumPowerCount = 16; // 10^(32j), j = 0..15 (entry 0 is 1)
inline constexpr int LargePowerCount = 10;  // 10^(512j), j = 0..9 (entry 0 is 1)
extern const Extended smallPowersOfTen[SmallPowerCount];
extern const Extended mediumPowersOfTen[MediumPowerCount];
extern const Extended largePowersOfTen[LargePowerCount];

namespace power_of_ten {

// A factor below 10^32 < 2^107 moves the exponent by at most 107: a normal
// value this far inside the range gives a normal result.
inline constexpr std::int32_t ExponentMargin = 128;

// The one step mul(value, p) or div(value, p) of a scale below 32, p the
// table's 10^m, for a normal value whose exponent lies inside the margin, so
// that the result is normal too: the exact product or quotient rounded once
// to 64 bits, nearest with ties to even, as the operations round it, without
// their other cases. Most scales of reading and writing are of this kind.
inline Extended scaleOnce(Extended value, bool up, const Extended& p) {
    std::uint64_t sig = value.significand;
    std::int32_t exp = biasedExponent(value);
    constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;
    const std::uint64_t divisor = p.significand;
    std::uint64_t kept, extra;
    if (up) {
        // sig * sig_p lies in [2^126, 2^128): its top 64 bits, the next word
        // the rounding bits.
        multiply64(sig, divisor, kept, extra);
        exp += biasedExponent(p) - ExtendedBias + 1;
        if ((kept & TopBit) == 0) {
            kept = (kept << 1) | (extra >> 63);
            extra <<= 1;
            --exp;
        }
    } else {
        // The dividend sig * 2^64 or sig * 2^63, so that the quotient has its
        // leading bit in bit 63; the remainder against half the divisor
        // rounds it.
        exp -= biasedExponent(p) - ExtendedBias;
        std::uint64_t high = sig, low = 0;
        if (sig >= divisor) {
            low = sig << 63;
            high = sig >> 1;
        } else {
            --exp;
        }
        std::uint64_t remainder;
        kept = divide128(high, low, divisor, remainder);
        extra = 0;
        if (remainder != 0) {
            const std::uint64_t rest = divisor - remainder;
            extra = remainder > rest ? 0xC000000000000000ULL : remainder == rest ? TopBit : 1;
        }
    }
    if (extra > TopBit || (extra == TopBit && (kept & 1) != 0)) {
        if (++kept == 0) {
            kept = TopBit;
            ++exp;
        }
    }
    return makeExtended(signBit(value), exp, kept);
}

// Whether scaleOnce takes value for any scale below 32.
inline bool scalesOnce(Extended value) {
    const std::int32_t biased = biasedExponent(value);
    return (value.significand >> 63) != 0 && biased > ExponentMargin &&
           biased < ExtendedMaxExponent - ExponentMargin;
}

} // namespace power_of_ten

// value * 10^scale, at most three rounded products. The plain form faults
// with overflow; the flags form reports it in flags instead. The one step of
// a scale from 1 to 31 on a normal value, the kind nearly every token and
// every listed value takes, is inline: through the call and the general
// tests it cost three times the step itself.
Extended scaleByPowerOfTen(Extended value, std::int32_t scale);
Extended scaleByPowerOfTenInGeneral(Extended value, std::int32_t scale, ArithFlags& flags);
inline Extended scaleByPowerOfTen(Extended value, std::int32_t scale, ArithFlags& flags) {
    // The magnitude in unsigned arithmetic, so that INT32_MIN needs no case.
    const std::uint32_t m =
        scale < 0 ? 0u - static_cast<std::uint32_t>(scale) : static_cast<std::uint32_t>(scale);
    if (m - 1 < SmallPowerCount - 1 && power_of_ten::scalesOnce(value))
        return power_of_ten::scaleOnce(value, scale > 0, smallPowersOfTen[m]);
    return scaleByPowerOfTenInGeneral(value, scale, flags);
}

} // namespace gauss
