// Conversions of whole tokens into numbers.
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

} // namespace gauss
