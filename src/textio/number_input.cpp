// Whole-token number conversions. The integer form works in unsigned 32-bit
// arithmetic with the overflow tests done before each step, so no token can
// wrap the value; the real form accumulates its digits in extended precision,
// each step rounded, and leaves the power of ten to scaleByPowerOfTen.
#include "textio/number_input.h"

namespace gauss {

namespace {

constexpr bool isDecimalDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, or -1.
constexpr int hexDigitValue(std::uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Above this a further hexadecimal digit would not fit in 32 bits.
constexpr std::uint32_t HexDigitLimit = 268435455u;  // 2^28 - 1
// Above this a further decimal digit could leave the 32-bit range.
constexpr std::uint32_t DecimalDigitLimit = 214748364u;

} // namespace

bool parseInteger(const std::uint8_t* token, std::int32_t length, std::int32_t& value) {
    value = 0;
    if (length <= 0)
        return false;
    std::int32_t i = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        i = 1;
        if (i == length)
            return false;
    }

    std::uint32_t v = 0;
    bool hexadecimal = false;
    if (token[i] == '$' || token[i] == 'x' || token[i] == 'X') {
        hexadecimal = true;
        i += 1;
    } else if (token[i] == '0' && i + 1 < length && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
        hexadecimal = true;
        i += 2;
    }

    if (i == length)
        return false;  // a sign or prefix with nothing after it
    if (hexadecimal) {
        for (; i < length; ++i) {
            int d = hexDigitValue(token[i]);
            if (d < 0 || v > HexDigitLimit)
                return false;
            v = v * 16u + static_cast<std::uint32_t>(d);
        }
        // Any 32-bit pattern is accepted; "-" negates it modulo 2^32.
        if (negative)
            v = 0u - v;
        value = static_cast<std::int32_t>(v);
        return true;
    }

    for (; i < length; ++i) {
        if (!isDecimalDigit(token[i]) || v > DecimalDigitLimit)
            return false;
        v = v * 10u + static_cast<std::uint32_t>(token[i] - '0');
    }
    if (v > (negative ? 2147483648u : 2147483647u))
        return false;
    // Negating in unsigned arithmetic and converting back is exact for the
    // whole accepted range, 2147483648 included.
    value = static_cast<std::int32_t>(negative ? 0u - v : v);
    return true;
}

} // namespace gauss
