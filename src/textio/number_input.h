// Conversions of whole tokens into numbers, and the power-of-ten scaling that
// the real text form shares.
#pragma once

#include <cstdint>

#include "arith/extended.h"

namespace gauss {

// Decimal or hexadecimal ("$", "x", "X", "0x", "0X") 32-bit integer with an
// optional sign. Returns false when the token is not of that form.
bool parseInteger(const std::uint8_t* token, std::int32_t length, std::int32_t& value);

// Decimal real with optional sign, fraction and exponent, every step rounded
// in extended. On failure value holds the digits accumulated before the
// failing character, unscaled and unsigned. The scaling may fault with
// overflow (flags form: reported in flags instead).
bool parseReal(const std::uint8_t* token, std::int32_t length, Extended& value);
bool parseReal(const std::uint8_t* token, std::int32_t length, Extended& value, ArithFlags& flags);

// value * 10^scale through three tables of extended powers of ten.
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
