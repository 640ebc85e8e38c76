// The solver's one update, store(a - q * b): the product rounded to extended,
// the difference rounded to extended, the result stored to a double. The
// same three roundings as the separate operations, bit for bit, computed in
// one pass while a and b are normal doubles, q a normal extended value and
// the result a normal double; anything else goes through the separate
// operations, which then raise any fault at the operation that causes it.
#pragma once

#include <cstdint>

#include "arith/binary64.h"
#include "arith/extended.h"
#include "arith/wide.h"

namespace gauss {

namespace fused {

// 1 when the bits below the significand (low) round it up, nearest even.
inline std::uint64_t roundingIncrement(std::uint64_t significand, std::uint64_t low) {
    constexpr std::uint64_t Half = 1ULL << 63;
    return static_cast<std::uint64_t>(low > Half) |
           (static_cast<std::uint64_t>(low == Half) & significand);
}

#if defined(GAUSS_HAVE_INT128)
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool
storeDifferenceFast(double a, Extended q, double b, double& out) {
    using namespace binary64;
    constexpr std::uint64_t Top = 1ULL << 63;
    const std::uint64_t aBits = doubleBits(a), bBits = doubleBits(b);
    const std::uint32_t aExp = exponentField(aBits);
    const std::uint32_t bExp = exponentField(bBits);
    const std::uint32_t qExp = static_cast<std::uint32_t>(biasedExponent(q));
    if (aExp - 1 >= MaxExponent - 1 || bExp - 1 >= MaxExponent - 1 || qExp - 1 >= 0x7FFE ||
        !(q.significand & Top))
        return false;
    constexpr int Rebias = ExtendedBias - Bias;

    // t = q * b, rounded to a 64-bit significand.
    const std::uint64_t bSig = (fractionField(bBits) | HiddenBit) << DroppedBits;
    Uint128 p = static_cast<Uint128>(q.significand) * bSig;
    std::int32_t tExp = static_cast<std::int32_t>(qExp + bExp) + Rebias - ExtendedBias + 1;
    const unsigned unnormal = static_cast<unsigned>(!(p >> 127));
    p <<= unnormal;
    tExp -= static_cast<std::int32_t>(unnormal);
    std::uint64_t tSig = static_cast<std::uint64_t>(p >> 64);
    const std::uint64_t tLow = static_cast<std::uint64_t>(p);
    tSig += roundingIncrement(tSig, tLow);
    const std::uint64_t tWrapped = static_cast<std::uint64_t>(tSig == 0);
    tSig |= tWrapped << 63;
    tExp += static_cast<std::int32_t>(tWrapped);
    // a - t: t's sign flipped, then a signed sum of magnitudes.
    const bool tSign = signField(bBits) == signBit(q); // sign of -t
    const bool aSign = signField(aBits);
    const std::uint64_t aSig = (fractionField(aBits) | HiddenBit) << DroppedBits;
    const std::int32_t aExpX = static_cast<std::int32_t>(aExp) + Rebias;
    const Uint128 aKey = (static_cast<Uint128>(static_cast<std::uint32_t>(aExpX)) << 64) | aSig;
    const Uint128 tKey = (static_cast<Uint128>(static_cast<std::uint32_t>(tExp)) << 64) | tSig;
    if (aKey == tKey && aSign != tSign) {
        out = 0.0; // exact cancellation gives +0
        return true;
    }
    // Order by magnitude with masks rather than branches: which operand is
    // larger is as good as random here.
    const std::uint64_t aBigger = 0 - static_cast<std::uint64_t>(aKey > tKey);
    const std::uint64_t bigSig = (aSig & aBigger) | (tSig & ~aBigger);
    const std::uint64_t smallSig = (tSig & aBigger) | (aSig & ~aBigger);
    const std::int32_t expMask = static_cast<std::int32_t>(aBigger);
    const std::int32_t bigExp = (aExpX & expMask) | (tExp & ~expMask);
    const std::int32_t smallExp = (tExp & expMask) | (aExpX & ~expMask);
    const bool bigSign = ((aSign & (aBigger != 0)) | (tSign & (aBigger == 0))) != 0;
    const std::uint32_t d = static_cast<std::uint32_t>(bigExp - smallExp);
    // Both significands as 128-bit values with one bit of headroom above and
    // 63 guard bits below, so a shift by up to 63 places loses nothing.
    std::uint64_t bigHigh = bigSig >> 1, bigLow = bigSig << 63;
    std::uint64_t smallHigh = smallSig >> 1, smallLow = smallSig << 63;
    if (d < 64) [[likely]] {
        smallLow = (smallLow >> d) | ((smallHigh << 1) << (63 - d));
        smallHigh >>= d;
    } else {
        shiftRightJam(smallHigh, smallLow, d); // the sticky bit lands far below the rounding point
    }
    // Different signs: add the two's complement of the smaller magnitude.
    const std::uint64_t negateMask = 0 - static_cast<std::uint64_t>(aSign != tSign);
    smallLow ^= negateMask;
    smallHigh ^= negateMask;
    std::uint64_t low = bigLow + smallLow;
    std::uint64_t high = bigHigh + smallHigh + (low < bigLow);
    const std::uint64_t plusOne = negateMask & 1;
    low += plusOne;
    high += (low < plusOne);
    std::int32_t e = bigExp + 1;
    if (high == 0)
        [[unlikely]] { // deep cancellation: only when the exponents differ by at most one
        high = low;
        low = 0;
        e -= 64;
    }
    const int lz = countLeadingZeros(high);
    high = (high << lz) | ((low >> 1) >> (63 - lz));
    low <<= lz;
    e -= lz;
    std::uint64_t sig = high + roundingIncrement(high, low);
    const std::uint64_t wrapped = static_cast<std::uint64_t>(sig == 0);
    sig |= wrapped << 63;
    e += static_cast<std::int32_t>(wrapped);
    // The store: round the 64-bit significand to 53 bits; a carry lands in
    // the exponent field.
    const std::int32_t de = e - Rebias;
    if (de < 1 || de >= static_cast<std::int32_t>(MaxExponent))
        return false; // subnormal, zero or overflowing double: the general path decides
    const std::uint64_t bits =
        pack(false, static_cast<std::uint64_t>(de - 1), roundSignificand(sig, false));
    if (bits >= pack(false, MaxExponent, 0)) return false;
    out = bitsDouble(bits | (bigSign ? SignMask : 0));
    return true;
}
#else
inline bool storeDifferenceFast(double, Extended, double, double&) {
    return false;
}
#endif

} // namespace fused

// store(a - q * b), each step rounded as the separate operations round it;
// faults arise at the operation that causes them.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline double
storeDifference(double a, Extended q, double b) {
    double r;
    if (fused::storeDifferenceFast(a, q, b, r)) [[likely]]
        return r;
    return storeDouble(sub(extendDouble(a), mul(q, extendDouble(b))));
}

// The same with the fault bits reported instead of raised: the bits of the
// first operation that faults, which ends the computation there as the
// raising form ends it (the result is then 0).
inline double storeDifference(double a, Extended q, double b, ArithFlags& flags) {
    double r;
    if (fused::storeDifferenceFast(a, q, b, r)) [[likely]]
        return r;
    const Extended t = mul(q, extendDouble(b), flags);
    if (flags != 0) return 0;
    const Extended d = sub(extendDouble(a), t, flags);
    if (flags != 0) return 0;
    return storeDouble(d, flags);
}

} // namespace gauss
