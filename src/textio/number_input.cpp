// Whole-token number conversions. The integer form works in unsigned 32-bit
// arithmetic with the overflow tests done before each step, so no token can
// wrap the value; the real form accumulates its digits in extended precision,
// each step rounded, and leaves the power of ten to scaleByPowerOfTen.
#include "textio/number_input.h"

#include <cstdint>

#include "textio/byte_words.h"
#include "textio/power_of_ten.h"

namespace gauss {

namespace {

constexpr bool isDecimalDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit, or -1.
constexpr int hexDigitValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Above this a further hexadecimal digit would not fit in 32 bits.
constexpr std::uint32_t HexDigitLimit = 268435455u; // 2^28 - 1
// Above this a further decimal digit could leave the 32-bit range.
constexpr std::uint32_t DecimalDigitLimit = 214748364u;

// While the digits so far are at most this, value * 10 + 9 still fits in 64
// bits. Every step of the extended accumulation is then exact (an integer
// below 2^64 has an exact 64-bit significand), so the integer is the value
// the rounded steps give, and the first 19 digits cost no extended operation.
constexpr std::uint64_t ExactDigitLimit = 1844674407370955160ULL;

constexpr Extended ExtendedTen = makeExtended(false, ExtendedBias + 3, 0xA000000000000000ULL);

// The exponent is taken at its full value, but counting it any further than
// this changes nothing: the limit exceeds any count of fraction digits (a
// token length is below 2^31) by more than the 5120 beyond which the scale's
// result is fixed, and it keeps every sum below in 64 bits.
constexpr std::int64_t ExponentLimit = std::int64_t{1} << 40;

// Whether all eight bytes of w are decimal digits: each one's high half is 3
// before and after adding 6 to it (a carry out of a byte comes only from one
// of 0xFA and up, itself no digit).
inline bool eightDigits(std::uint64_t w) {
    const std::uint64_t high = EachByte * 0xF0, three = EachByte * 0x30;
    return (((w & high) ^ three) | (((w + EachByte * 6) & high) ^ three)) == 0;
}

// The value of the eight digit bytes of w, the first (lowest) the most
// significant: combined in pairs, fours and the eight in three
// multiplications.
inline std::uint64_t eightDigitsValue(std::uint64_t w) {
    std::uint64_t d = w - EachByte * '0';
    d = d * 10 + (d >> 8); // 10 * b[2j] + b[2j + 1] in byte 2j
    d = (((d & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((d >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
        32;
    return d & 0xFFFFFFFFULL;
}

// The digits of a token, accumulated as the rounded steps value * 10 + digit:
// exactly in an integer while that is possible, then in extended.
struct DigitAccumulator {
    std::uint64_t exact = 0;
    Extended rounded{};
    bool inExtended = false;

    void take(std::uint8_t digit, ArithFlags& flags) {
        if (!inExtended) {
            if (exact <= ExactDigitLimit) {
                exact = exact * 10 + digit;
                return;
            }
            rounded = extendInteger(exact);
            inExtended = true;
        }
        rounded = mul(rounded, ExtendedTen, flags);
        rounded = add(rounded, extendInteger(digit), flags);
    }
    Extended value() const { return inExtended ? rounded : extendInteger(exact); }

    // Takes the run of decimal digits from token[i] on; returns where the run
    // ends. The first 19 digits of a token always fit the exact integer
    // (below 10^19 < 2^64), so they go in without the tests of take, eight at
    // a time where eight follow.
    std::int32_t takeRun(const std::uint8_t* token, std::int32_t i, std::int32_t end,
                         ArithFlags& flags) {
        for (; uncheckedDigits >= 8 && end - i >= 8; i += 8, uncheckedDigits -= 8) {
            const std::uint64_t w = loadEight(token + i);
            if (!eightDigits(w)) break;
            exact = exact * 100'000'000 + eightDigitsValue(w);
        }
        if (uncheckedDigits > 0) {
            const std::int32_t stop = end - i < uncheckedDigits ? end : i + uncheckedDigits;
            const std::int32_t start = i;
            for (; i < stop; ++i) {
                const unsigned digit = static_cast<unsigned>(token[i]) - '0';
                if (digit > 9) break;
                exact = exact * 10 + digit;
            }
            uncheckedDigits -= i - start;
            if (i < stop) return i;
        }
        for (; i < end && isDecimalDigit(token[i]); ++i)
            take(static_cast<std::uint8_t>(token[i] - '0'), flags);
        return i;
    }

    std::int32_t uncheckedDigits = 19;
};

// The scanning of the real form. Returns false at the first character that
// does not fit, with value the digits taken so far, unscaled and unsigned.
bool convertReal(const std::uint8_t* token, std::int32_t length, Extended& value,
                 ArithFlags& flags) {
    DigitAccumulator digits;
    std::int32_t i = 0;
    const std::int32_t end = length > 0 ? length : 0;
    bool negative = false;
    if (i < end && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
        if (i == end) {
            value = ExtendedZero;
            return false;
        }
    }

    i = digits.takeRun(token, i, end, flags);
    std::int64_t fractionDigits = 0;
    if (i < end && token[i] == '.') {
        ++i;
        const std::int32_t start = i;
        i = digits.takeRun(token, i, end, flags);
        fractionDigits = i - start;
    }

    std::int64_t exponent = 0;
    if (i < end && (token[i] == 'E' || token[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < end && (token[i] == '+' || token[i] == '-')) {
            exponentNegative = token[i] == '-';
            ++i;
        }
        if (i == end || !isDecimalDigit(token[i])) {
            value = digits.value();
            return false;
        }
        for (; i < end && isDecimalDigit(token[i]); ++i) {
            if (exponent < ExponentLimit) exponent = exponent * 10 + (token[i] - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }

    if (i != end) {
        value = digits.value();
        return false;
    }

    // |exponent| <= 10 * 2^40 + 9 and fractionDigits < 2^31: no overflow, and
    // the clamp to 32 bits keeps the side of +-5120 the true scale is on.
    std::int64_t scale = exponent - fractionDigits;
    if (scale > INT32_MAX) scale = INT32_MAX;
    if (scale < INT32_MIN) scale = INT32_MIN;
    Extended result = scaleByPowerOfTen(digits.value(), static_cast<std::int32_t>(scale), flags);
    value = negative ? negate(result) : result;
    return true;
}

} // namespace

bool parseInteger(const std::uint8_t* token, std::int32_t length, std::int32_t& value) {
    value = 0;
    if (length <= 0) return false;
    std::int32_t i = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        i = 1;
        if (i == length) return false;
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

    if (i == length) return false; // a sign or prefix with nothing after it
    if (hexadecimal) {
        for (; i < length; ++i) {
            int d = hexDigitValue(token[i]);
            if (d < 0 || v > HexDigitLimit) return false;
            v = v * 16u + static_cast<std::uint32_t>(d);
        }
        // Any 32-bit pattern is accepted; "-" negates it modulo 2^32.
        if (negative) v = 0u - v;
        value = static_cast<std::int32_t>(v);
        return true;
    }

    for (; i < length; ++i) {
        if (!isDecimalDigit(token[i]) || v > DecimalDigitLimit) return false;
        v = v * 10u + static_cast<std::uint32_t>(token[i] - '0');
    }
    if (v > (negative ? 2147483648u : 2147483647u)) return false;
    // Negating in unsigned arithmetic and converting back is exact for the
    // whole accepted range, 2147483648 included.
    value = static_cast<std::int32_t>(negative ? 0u - v : v);
    return true;
}

bool parseReal(const std::uint8_t* token, std::int32_t length, Extended& value, ArithFlags& flags) {
    return convertReal(token, length, value, flags);
}

bool parseReal(const std::uint8_t* token, std::int32_t length, Extended& value) {
    ArithFlags flags = 0;
    return raiseIfFaulted(convertReal(token, length, value, flags), flags);
}

} // namespace gauss
