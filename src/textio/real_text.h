// The one text form of a real: 23 characters of scientific notation with 15
// significant digits, built digit by digit in the extended arithmetic.
#pragma once

#include <cstdint>

#include "arith/extended.h"
#include "textio/console_writer.h"

namespace gauss {

inline constexpr int RealFieldWidth = 23;

// Writes exactly RealFieldWidth characters into out (no NUL); returns the length.
std::int32_t formatReal(Extended value, char* out);

// Appends formatReal's text to the writer, as an item of a write statement.
void writeReal(ConsoleWriter& w, Extended value);

} // namespace gauss
