// The decimal form of a 32-bit integer, for the console writer's integers and
// for the texts of the faults (an I/O code, a refused order).
#pragma once

#include <cstdint>

namespace gauss {

// Room for "-2147483648" and its NUL.
inline constexpr int DecimalTextCapacity = 12;

// The decimal form of value, a minus sign first when negative, NUL-terminated
// into out, which holds at least DecimalTextCapacity bytes. Returns its length.
inline int decimalText(std::int32_t value, char* out) {
    // The magnitude in unsigned arithmetic: -2147483648 needs no special case.
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char reversed[DecimalTextCapacity];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0)
        out[length++] = reversed[--count];
    out[length] = '\0';
    return length;
}

} // namespace gauss
