// value * 10^scale in the extended arithmetic, through three tables of
// extended powers of ten: the one scaling that reading a real token and
// writing the real text form share.
#pragma once

#include <cstdint>

#include "arith/extended.h"

namespace gauss {

// value * 10^scale, at most three rounded products. The plain form faults
// with overflow; the flags form reports it in flags instead.
Extended scaleByPowerOfTen(Extended value, std::int32_t scale);
Extended scaleByPowerOfTen(Extended value, std::int32_t scale, ArithFlags& flags);

// The tables, exposed so that a test can prove every entry.
inline constexpr int SmallPowerCount = 32;  // 10^0 .. 10^31
inline constexpr int MediumPowerCount = 16; // 10^(32j), j = 0..15 (entry 0 is 1)
inline constexpr int LargePowerCount = 10;  // 10^(512j), j = 0..9 (entry 0 is 1)
extern const Extended smallPowersOfTen[SmallPowerCount];
extern const Extended mediumPowersOfTen[MediumPowerCount];
extern const Extended largePowersOfTen[LargePowerCount];

} // namespace gauss
