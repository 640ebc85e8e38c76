// value * 10^scale in the extended arithmetic, through three tables of
// extended powers of ten: the one scaling that reading a real token and
// writing the real text form share.
#pragma once

#include <cstdint>

#include "arith/check.h"
#include "arith/extended.h"

namespace gauss {

// value * 10^scale, at most three rounded products. The plain form faults
// with overflow; the flags form reports it in flags instead.
Extended scaleByPowerOfTen(Extended value, std::int32_t scale);
Extended scaleByPowerOfTen(Extended value, std::int32_t scale, ArithFlags& flags);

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

} // namespace gauss
