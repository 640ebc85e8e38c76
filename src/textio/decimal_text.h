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
    int length = 0;
    if (value < 0) out[length++] = '-';
    int digits = 1;
    for (std::uint32_t rest = magnitude; rest >= 10; rest /= 10)
        ++digits;
    length += digits;
    out[length] = '\0';
    // From the last digit back, two at a time.
    char* at = out + length;
    while (magnitude >= 100) {
        const std::uint32_t pair = magnitude % 100;
        magnitude /= 100;
        at -= 2;
        at[0] = static_cast<char>('0' + pair / 10);
        at[1] = static_cast<char>('0' + pair % 10);
    }
    if (magnitude >= 10) {
        at -= 2;
        at[0] = static_cast<char>('0' + magnitude / 10);
        at[1] = static_cast<char>('0' + magnitude % 10);
    } else {
        at[-1] = static_cast<char>('0' + magnitude);
    }
    return length;
}

} // namespace gauss
