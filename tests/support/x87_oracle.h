// References for the differential tests and the fuzz targets: the number
// tokens, the reader's byte rules and the real text form, each carried out step by step on the x87
// (80-bit long double, every operation rounded by the hardware to a 64-bit significand) or in plain
// integers, written apart from the program's own code so that the two do not share a mistake.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/x87.h"

#if GAUSS_HAVE_X87

namespace gauss::oracle {

// Powers of ten from the C library's correctly rounded conversion of
// "1e<k>": the nearest 64-bit-significand values, as the program's tables.
struct Powers {
    long double small[32];
    long double medium[16];
    long double large[10];
};

inline const Powers& powers() {
    static const Powers table = [] {
        Powers p{};
        auto power = [](int k) {
            const std::string text = "1e" + std::to_string(k);
            return std::strtold(text.c_str(), nullptr);
        };
        for (int i = 0; i < 32; ++i)
            p.small[i] = power(i);
        for (int j = 0; j < 16; ++j)
            p.medium[j] = power(32 * j);
        for (int j = 0; j < 10; ++j)
            p.large[j] = power(512 * j);
        return p;
    }();
    return table;
}

// value * 10^scale in the table steps: 10^(m mod 32), 10^(32 ((m div 32)
// mod 16)), 10^(512 (m div 512)), each step skipped but the first when its
// power is 1; from 5120 on the result is fixed. step(v, power, up) takes one.
template <class Step> long double scaleInSteps(long double v, long long scaleBy, Step step) {
    if (scaleBy == 0) return v;
    if (scaleBy >= 5120) return HUGE_VALL;
    if (scaleBy <= -5120) return 0.0L;
    const Powers& p = powers();
    const bool up = scaleBy > 0;
    const long long m = up ? scaleBy : -scaleBy;
    v = step(v, p.small[m % 32], up);
    if ((m / 32) % 16 != 0) v = step(v, p.medium[(m / 32) % 16], up);
    if (m / 512 != 0) v = step(v, p.large[m / 512], up);
    return v;
}

// The scaling with the fault flags of every step gathered into flags.
inline long double scale(long double v, long long scaleBy, unsigned& flags) {
    return scaleInSteps(v, scaleBy, [&flags](long double x, long double power, bool up) {
        unsigned g = 0;
        const long double r = up ? x87::mul(x, power, g) : x87::div(x, power, g);
        flags |= g;
        return r;
    });
}

// The same steps with plain operators, for callers whose steps cannot fault:
// the flag calls are slow under some emulators.
inline long double scale(long double v, long long scaleBy) {
    return scaleInSteps(v, scaleBy, [](long double x, long double power, bool up) {
        return up ? x * power : x / power;
    });
}

struct RealToken {
    bool converted = false;
    long double value = 0; // on failure: the digits so far, unscaled, unsigned
    unsigned flags = 0;    // faults of the steps
};

// The real token as a small state machine.
inline RealToken parseReal(const std::uint8_t* t, std::size_t length) {
    enum State { Start, Sign, Mantissa, ExponentMark, ExponentSign, ExponentDigits };
    RealToken r;
    long double v = 0.0L;
    bool negative = false, exponentNegative = false, seenPeriod = false;
    long long fraction = 0, exponent = 0; // the exponent saturates far past any scale that matters
    State s = Start;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = t[i];
        const bool digit = c >= '0' && c <= '9';
        switch (s) {
        case Start:
            if (c == '+' || c == '-') {
                negative = c == '-';
                s = Sign;
                continue;
            }
            [[fallthrough]];
        case Sign:
        case Mantissa:
            if (digit) {
                unsigned g = 0;
                v = x87::mul(v, 10.0L, g);
                r.flags |= g;
                v = x87::add(v, static_cast<long double>(c - '0'), g);
                r.flags |= g;
                if (seenPeriod) ++fraction;
                s = Mantissa;
            } else if (c == '.' && !seenPeriod) {
                seenPeriod = true;
                s = Mantissa;
            } else if (c == 'e' || c == 'E') {
                s = ExponentMark;
            } else {
                r.value = v;
                return r;
            }
            break;
        case ExponentMark:
            if (c == '+' || c == '-') {
                exponentNegative = c == '-';
                s = ExponentSign;
                break;
            }
            [[fallthrough]];
        case ExponentSign:
        case ExponentDigits:
            if (!digit) {
                r.value = v;
                return r;
            }
            exponent = exponent * 10 + (c - '0');
            if (exponent > 1'000'000'000'000LL) exponent = 1'000'000'000'000LL;
            s = ExponentDigits;
            break;
        }
    }
    if (s == Start || s == Sign || s == ExponentMark || s == ExponentSign) {
        r.value = v;
        return r;
    }
    v = scale(v, (exponentNegative ? -exponent : exponent) - fraction, r.flags);
    r.converted = true;
    r.value = negative ? -v : v;
    return r;
}

// The integer token: decimal, or hexadecimal after "$", "x", "X", "0x" or
// "0X"; exact values in 64 bits, then the range of the form.
inline bool parseInteger(const std::uint8_t* t, std::size_t length, std::int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < length && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i == length) return false;
    auto hexDigit = [](std::uint8_t c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::size_t hexStart = 0;
    if (t[i] == '$' || t[i] == 'x' || t[i] == 'X')
        hexStart = i + 1;
    else if (t[i] == '0' && i + 1 < length && (t[i + 1] == 'x' || t[i + 1] == 'X'))
        hexStart = i + 2;
    std::uint64_t v = 0;
    if (hexStart != 0) {
        if (hexStart == length) return false;
        for (std::size_t k = hexStart; k < length; ++k) {
            const int d = hexDigit(t[k]);
            if (d < 0) return false;
            v = v * 16 + static_cast<std::uint64_t>(d);
            if (v >= (1ULL << 32)) return false;
        }
        std::uint32_t bits = static_cast<std::uint32_t>(v);
        if (negative) bits = 0u - bits;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    for (std::size_t k = i; k < length; ++k) {
        if (t[k] < '0' || t[k] > '9') return false;
        v = v * 10 + (t[k] - '0');
        if (v > (1ULL << 31)) return false;
    }
    if (v > (negative ? (1ULL << 31) : (1ULL << 31) - 1)) return false;
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(v))
                     : static_cast<std::int32_t>(v);
    return true;
}

// The reader's byte rules over a whole input string: 26 ends the input for
// good, bytes up to 32 (but 26) are blanks, a token is a run of other bytes
// cut at its limit, and a line ends at LF (a CR only before LF).
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool ended = false;

    bool next(std::uint8_t& b) {
        if (ended || pos == size || data[pos] == 26) {
            ended = true;
            return false;
        }
        b = data[pos++];
        return true;
    }
    static bool blank(std::uint8_t b) { return b <= 32 && b != 26; }

    // Skips blanks; false at end of input, else the token (at most limit bytes).
    bool token(std::uint8_t* out, std::size_t limit, std::size_t& length) {
        std::uint8_t b;
        for (;;) {
            if (!next(b)) return false;
            if (!blank(b)) break;
        }
        length = 0;
        out[length++] = b;
        while (length < limit && next(b)) {
            if (blank(b)) {
                --pos;
                break;
            }
            out[length++] = b;
        }
        return true;
    }
    void discardLine() {
        std::uint8_t b;
        for (;;) {
            if (!next(b) || b == 10) return;
            if (b == 13) {
                if (!next(b) || b == 10) return;
                --pos;
            }
        }
    }
};

// What the text form of a value showed on the way, to check that generated
// cases reach what they aim at.
struct TextTrace {
    bool finite = false;
    bool scaledAboveTen = false; // D[0] was 1 before the rounding
    int tail = -1;               // D[16..18] before the rounding
};

// floor(n / d) for d > 0, by plain integer division and a correction.
inline long long floorDivide(long long n, long long d) {
    const long long q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// The real text form, step by step: the scaling loop on the power-of-two
// exponent, N = a * 10^17 rounded to an integer, the 19-digit string D
// rounded half up at its 16th digit character by character, then 15 digits
// and the exponent. A result the form cannot hold comes out as '?'s, which
// match no text of the program.
inline std::string formatReal(long double value, TextTrace* trace = nullptr) {
    const bool negative = std::signbit(value);
    if (std::isinf(value)) return std::string(19, ' ') + (negative ? "-Inf" : "+Inf");
    if (std::isnan(value)) return std::string(20, ' ') + "Nan";
    TextTrace local;
    TextTrace& t = trace != nullptr ? *trace : local;
    t.finite = true;
    long double a = std::fabs(value);
    long long K = 0;
    while (a != 0.0L) {
        const long long k = floorDivide(static_cast<long long>(std::ilogb(a)) * 19728, 65536);
        if (k == 0) break;
        K += k;
        a = scale(a, -k);
    }
    long long N = std::llrint(a * powers().small[17]);

    int D[19];
    D[0] = 0;
    if (N >= 1'000'000'000'000'000'000LL) {
        D[0] = static_cast<int>(N / 1'000'000'000'000'000'000LL);
        N %= 1'000'000'000'000'000'000LL;
    }
    for (int i = 18; i >= 1; --i) {
        D[i] = static_cast<int>(N % 10);
        N /= 10;
    }
    t.scaledAboveTen = D[0] == 1;
    t.tail = D[16] * 100 + D[17] * 10 + D[18];

    // Half up at D[16], carrying to the left.
    if (D[16] >= 5) {
        int i = 15;
        while (D[i] == 9) {
            D[i] = 0;
            --i;
        }
        D[i] += 1;
    }
    int first = 1;
    long long exponent = K;
    if (D[0] == 1) {
        first = 0;
        exponent = K + 1;
    }
    const long long magnitude = exponent < 0 ? -exponent : exponent;
    if (D[0] > 1 || magnitude > 9999) return std::string(23, '?');
    std::string text(23, ' ');
    text[0] = negative ? '-' : ' ';
    text[1] = static_cast<char>('0' + D[first]);
    text[2] = '.';
    for (int i = 1; i < 15; ++i)
        text[static_cast<std::size_t>(2 + i)] = static_cast<char>('0' + D[first + i]);
    text[17] = 'E';
    text[18] = exponent < 0 ? '-' : '+';
    text[19] = static_cast<char>('0' + magnitude / 1000);
    text[20] = static_cast<char>('0' + magnitude / 100 % 10);
    text[21] = static_cast<char>('0' + magnitude / 10 % 10);
    text[22] = static_cast<char>('0' + magnitude % 10);
    return text;
}

} // namespace gauss::oracle

#endif
