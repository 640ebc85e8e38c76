// parseReal against the same steps carried out on the x87: every digit as
// value * 10 then + digit, then the table steps of the scaling, each
// operation rounded by the hardware to a 64-bit significand. Bits, the
// verdict on the token and the fault must all agree.
// GAUSS_NUMBER_DIFF_CASES sets the number of generated tokens (2 million by
// default).
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "arith/wide.h"
#include "support/differential.h"
#include "support/exact.h"
#include "support/fault_capture.h"
#include "support/split_mix.h"
#include "support/x87.h"
#include "support/x87_oracle.h"
#include "textio/number_input.h"
#include "textio/power_of_ten.h"

namespace gauss {
namespace {

#if GAUSS_HAVE_X87

std::uint64_t caseCount() {
    return testing::casesFromEnvironment("GAUSS_NUMBER_DIFF_CASES", 2'000'000ULL);
}

std::string printable(const std::string& t) {
    std::string out;
    for (unsigned char c : t) {
        if (c >= 33 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        }
    }
    return out;
}

struct TokenGenerator {
    testing::SplitMix rng;

    std::uint64_t below(std::uint64_t n) { return rng.below(n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    char digit() { return static_cast<char>('0' + below(10)); }
    char nonZeroDigit() { return static_cast<char>('1' + below(9)); }

    std::string digits(std::uint64_t n) {
        std::string s;
        for (std::uint64_t i = 0; i < n; ++i)
            s += digit();
        return s;
    }

    // A digit string of n significant digits with a period somewhere in it
    // (or none), possibly with leading zeros; reports the fraction digits.
    std::string mantissa(std::uint64_t n, long long& fraction) {
        std::string s;
        if (chance(10)) s.append(below(6), '0');
        s += nonZeroDigit();
        s += digits(n - 1);
        fraction = 0;
        if (chance(60)) {
            std::uint64_t at = below(s.size() + 1);
            fraction = static_cast<long long>(s.size() - at);
            std::string tail = s.substr(at);
            s.resize(at);
            s += '.';
            s += tail;
        }
        return s;
    }

    std::string sign() {
        std::uint64_t k = below(4);
        return k == 0 ? "-" : k == 1 ? "+" : "";
    }

    std::string exponentPart(long long e) {
        std::string s = chance(50) ? "e" : "E";
        if (e < 0)
            s += "-";
        else if (chance(30))
            s += "+";
        if (chance(10)) s.append(below(5), '0');
        s += std::to_string(e < 0 ? -e : e);
        return s;
    }

    // Scales that put the result next to a boundary of the tables or of the
    // range; the magnitude of the result is about 10^(digits - 1 + scale).
    long long interestingMagnitude() {
        static const long long marks[] = {0,    31,   32,   33,   63,   64,   480,  511,  512,
                                          513,  543,  544,  1023, 1024, 2047, 2048, 4095, 4096,
                                          4607, 4608, 4609, 4900, 4931, 4932, 4933, 4934, 5119,
                                          5120, 5121, 5184, 4939, 4940, 4945, 4950, 4951, 4952,
                                          4953, 4960, 4970, 4990, 5000, 5056, 5070, 5100};
        long long m = marks[below(sizeof marks / sizeof marks[0])];
        m += static_cast<long long>(below(5)) - 2;
        return chance(50) ? -m : m;
    }

    std::string next() {
        switch (below(10)) {
        case 0: { // an integer, up to 25 digits
            long long fraction = 0;
            std::string m = mantissa(1 + below(25), fraction);
            m.erase(std::remove(m.begin(), m.end(), '.'), m.end());
            return sign() + m;
        }
        case 1:
        case 2: { // 15 to 25 significant digits, a fraction, maybe an exponent
            long long fraction = 0;
            std::string m = sign() + mantissa(15 + below(11), fraction);
            if (chance(40)) m += exponentPart(static_cast<long long>(below(80)) - 40);
            return m;
        }
        case 3: { // long digit strings, up to the reader's 64 bytes
            long long fraction = 0;
            std::string m = sign() + mantissa(20 + below(40), fraction);
            if (chance(50) && m.size() < 58)
                m += exponentPart(static_cast<long long>(below(200)) - 100);
            return m.substr(0, 64);
        }
        case 4:
        case 5:
        case 6: { // results near a table boundary, the range ends or subnormal
            long long fraction = 0;
            std::uint64_t n = 1 + below(chance(50) ? 3 : 30);
            std::string m = sign() + mantissa(n, fraction);
            long long magnitude = interestingMagnitude();
            long long scale = magnitude - static_cast<long long>(n - 1);
            return m + exponentPart(scale + fraction);
        }
        case 7: { // the exponent alone, huge exponents, zero digits
            std::uint64_t k = below(6);
            std::string m = sign();
            if (k == 0)
                return m + (chance(50) ? "0" : ".") +
                       exponentPart(static_cast<long long>(below(11000)) - 5500);
            if (k == 1) return m + exponentPart(static_cast<long long>(below(20000)) - 10000);
            if (k == 2)
                return m + nonZeroDigit() + "e" + (chance(50) ? "-" : "") + nonZeroDigit() +
                       digits(below(40));
            if (k == 3 && chance(50)) // around where the integer accumulation stops
                return m + "184467440737095516" + digits(1 + below(4)) +
                       (chance(50) ? "" : std::string(1, '.').append(digits(below(3))));
            if (k == 3)
                return m + std::string(1 + below(30), '0') + "." + std::string(below(30), '0');
            if (k == 4)
                return m + "0." + std::string(below(50), '0') + nonZeroDigit() + digits(below(8));
            return m + digits(1 + below(5)) + "e" +
                   std::to_string(4294967296LL + static_cast<long long>(below(10)) - 5);
        }
        case 8: { // malformed or odd tokens made of the same characters
            static const char alphabet[] = "0123456789012345678901234567890123456789+-.eE";
            static const char odd[] = {'x', '$',    ',',    'a',    'I', 'N',
                                       ' ', '\x80', '\xff', '\x1a', 'd'};
            std::string s;
            std::uint64_t n = 1 + below(14);
            if (chance(20)) { // any bytes at all
                for (std::uint64_t i = 0; i < n; ++i)
                    s += static_cast<char>(below(256));
                return s;
            }
            for (std::uint64_t i = 0; i < n; ++i)
                s += chance(5) ? odd[below(sizeof odd)] : alphabet[below(sizeof alphabet - 1)];
            return s;
        }
        default: { // longer than the reader passes: the conversion takes any length
            if (chance(90)) {
                long long fraction = 0;
                std::string m = sign() + mantissa(1 + below(64), fraction);
                return m + exponentPart(static_cast<long long>(below(10400)) - 5200);
            }
            long long fraction = 0;
            std::string m = sign() + mantissa(65 + below(300), fraction);
            if (chance(50)) m += exponentPart(static_cast<long long>(below(10400)) - 5200);
            return m;
        }
        }
    }
};

TEST(ParseRealDifferential, MatchesTheStepsOnTheX87) {
    x87::setControlWord();
    TokenGenerator gen{testing::SplitMix{0x6E756D62657273ULL}};
    const std::uint64_t cases = caseCount();
    std::uint64_t mismatches = 0, converted = 0, faulted = 0, infinite = 0, subnormal = 0, zero = 0;
    for (std::uint64_t i = 0; i < cases; ++i) {
        const std::string t = gen.next();
        const auto* b = reinterpret_cast<const std::uint8_t*>(t.data());
        const auto n = static_cast<std::int32_t>(t.size());

        const oracle::RealToken want = oracle::parseReal(b, t.size());
        Extended wantValue = x87::fromLong(want.value);

        ArithFlags flags = 0;
        Extended got{};
        bool gotConverted = parseReal(b, n, got, flags);

        // The plain form: the same value, or the overflow fault exactly when
        // the flags form reports it.
        Extended plain{};
        bool plainConverted = false;
        const std::optional<std::string> fault =
            testing::faultRaisedBy([&] { plainConverted = parseReal(b, n, plain); });
        bool plainAgrees = want.flags != 0
                               ? fault == std::optional<std::string>("EOverflow")
                               : !fault && plainConverted == gotConverted && identical(plain, got);

        if (gotConverted != want.converted || !identical(got, wantValue) || flags != want.flags ||
            !plainAgrees) {
            if (++mismatches <= 10)
                ADD_FAILURE() << "token \"" << printable(t) << "\": got " << gotConverted << " "
                              << testing::hexOf(got) << " flags " << flags << ", x87 "
                              << want.converted << " " << testing::hexOf(wantValue) << " flags "
                              << want.flags << (plainAgrees ? "" : ", plain form disagrees");
        }
        converted += gotConverted;
        faulted += flags != 0;
        infinite += gotConverted && flags == 0 && isInf(got);
        subnormal += biasedExponent(got) == 0 && got.significand != 0;
        zero += gotConverted && isZero(got);
    }
    EXPECT_EQ(mismatches, 0u);
    std::printf("%" PRIu64 " tokens: %" PRIu64 " converted, %" PRIu64 " overflowed, %" PRIu64
                " infinite, %" PRIu64 " subnormal, %" PRIu64 " zero, %" PRIu64 " mismatches\n",
                cases, converted, faulted, infinite, subnormal, zero, mismatches);
}

// The scaling's single steps up, by 10^m for each m of the small table, at
// the products whose rounding decides the step: exactly half-way between two
// significands (the product's odd part one bit longer than a significand),
// and those that carry into the next exponent; the values are those that the
// real text form scales by 10^m (from 10^-31 to 1). Random values meet either
// only by rare chance. A quotient (a step down) is never half-way nor
// carries: its divisor's odd part would have to divide the dividend, leaving
// an exact quotient.
std::uint64_t bitLength(std::uint64_t x) {
    return static_cast<std::uint64_t>(64 - countLeadingZeros(x));
}
std::uint64_t productBitLength(std::uint64_t a, std::uint64_t b) {
    std::uint64_t high, low;
    multiply64(a, b, high, low);
    return high != 0 ? 64 + bitLength(high) : bitLength(low);
}

// The binary exponents e whose scale is -m, (e * 19728) >> 16 == -m, as the
// real text form's loop computes it.
std::vector<int> exponentsScaledBy(int m) {
    std::vector<int> out;
    for (int e = -1; e > -200; --e)
        if (((e * 19728) >> 16) == -m) out.push_back(e);
    return out;
}

TEST(ScalingDifferential, SingleStepsAtTiesAndCarriesMatchTheX87) {
    x87::setControlWord();
    std::uint64_t mismatches = 0;
    auto compare = [&mismatches](Extended x, int m, const char* what) {
        unsigned wantFlags = 0;
        const Extended want = x87::fromLong(oracle::scale(x87::toLong(x), m, wantFlags));
        ArithFlags flags = 0;
        const Extended got = scaleByPowerOfTen(x, m, flags);
        if (!identical(got, want) || flags != wantFlags) {
            if (++mismatches <= 10)
                ADD_FAILURE() << what << " m " << m << " " << testing::hexOf(x) << ": got "
                              << testing::hexOf(got) << ", x87 " << testing::hexOf(want);
        }
    };
    testing::SplitMix r{2027};
    int doubleTies = 0, extendedTies = 0, carries = 0;
    for (int m = 1; m < SmallPowerCount; ++m) {
        const std::uint64_t d = smallPowersOfTen[m].significand;
        std::uint64_t odd = d;
        while ((odd & 1) == 0)
            odd >>= 1;
        const std::uint64_t oddBits = bitLength(odd);
        for (int e : exponentsScaledBy(m)) {
            // Ties: an odd M whose product with the odd part has 65 bits, as
            // a double's significand (at most 53 bits) and as an extended one.
            for (std::uint64_t limit : {53u, 64u}) {
                for (int tries = 0, found = 0; tries < 400 && found < 3; ++tries) {
                    const std::uint64_t want = 65 - oddBits + r.below(2);
                    if (want < 2 || want > limit) continue;
                    const std::uint64_t M = (1ULL << (want - 1)) | (r.next() >> (65 - want)) | 1;
                    if (productBitLength(M, odd) != 65) continue;
                    ++found;
                    const std::uint64_t sig = M << (64 - want);
                    const Extended x = makeExtended(r.below(2) != 0, e + ExtendedBias, sig);
                    ++(limit == 53 ? doubleTies : extendedTies);
                    compare(x, m, "tie");
                }
            }
            // A carry: the product one normalizing shift short of 2^128, so
            // close under that it rounds up to it.
            // q = ceil((2^127 - 2^62) / d), the least significand that gets there.
            std::uint64_t rest;
            std::uint64_t q = divide128((1ULL << 63) - 1, 0xC000000000000000ULL, d, rest);
            q += rest != 0 ? 1 : 0;
            std::uint64_t high, low;
            multiply64(q, d, high, low);
            if (q >> 63 == 1 && high >> 63 == 0) {
                const Extended x = makeExtended(false, e + ExtendedBias, q);
                ++carries;
                compare(x, m, "carry");
            }
        }
    }
    // Both ways near either end of the range, where a step of up to 10^31
    // overflows or leaves the normal range: the single step is taken only
    // where it cannot.
    for (int m = 1; m < SmallPowerCount; ++m) {
        std::vector<int> exponents = {1, 2, 64, 127, 128, 129, 130, 131, 200};
        for (int b = 100; b <= 110; ++b)
            exponents.push_back(b); // 10^31 < 2^103: the last of these are safe
        for (int b : std::vector<int>(exponents))
            exponents.push_back(ExtendedMaxExponent - b);
        for (int biased : exponents) {
            for (int k = 0; k < 4; ++k) {
                const Extended x = makeExtended(r.below(2) != 0, biased, (1ULL << 63) | r.next());
                compare(x, m, "near an end");
                compare(x, -m, "near an end");
            }
        }
    }
    std::printf("double ties %d, extended ties %d, carries %d\n", doubleTies, extendedTies,
                carries);
    EXPECT_GE(doubleTies, 100);
    EXPECT_GE(extendedTies, 150);
    EXPECT_GE(carries, 10);
    EXPECT_EQ(mismatches, 0u);
}

// n / d for a divisor below 2^32, by short division on the limbs, most
// significant first; returns the remainder.
std::uint32_t divideShort(testing::Natural& n, std::uint32_t d) {
    std::uint64_t rest = 0;
    for (std::size_t i = n.limbs.size(); i-- > 0;) {
        const std::uint64_t current = (rest << 32) | n.limbs[i];
        n.limbs[i] = static_cast<std::uint32_t>(current / d);
        rest = current % d;
    }
    while (!n.limbs.empty() && n.limbs.back() == 0)
        n.limbs.pop_back();
    return static_cast<std::uint32_t>(rest);
}

// The decimal digits of a natural number, most significant first.
std::string decimalDigits(testing::Natural n) {
    if (n.isZero()) return "0";
    std::string out;
    while (!n.isZero()) {
        const std::uint32_t rest = divideShort(n, 1000000000u);
        char chunk[12];
        std::snprintf(chunk, sizeof chunk, n.isZero() ? "%u" : "%09u", rest);
        out = chunk + out;
    }
    return out;
}

// A string of decimal digits one unit in its last place up or down (no
// leading zero is kept: "1000" down is "999").
std::string stepped(std::string digits, int by) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (by > 0 ? digits[i] != '9' : digits[i] != '0') {
            digits[i] = static_cast<char>(digits[i] + by);
            break;
        }
        digits[i] = by > 0 ? '0' : '9';
        if (i == 0 && by > 0) digits = "1" + digits;
    }
    if (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    return digits;
}

// At every binary exponent e of the double range, -1074 to 1023, the exact
// half-way point (2S + 1) 2^(e - 64) between the neighbouring 64-bit
// significands S and S + 1 of that binade, as the digits of the exact
// decimal value (its first 57 where it has more, which the 64 bytes of a
// token hold with the exponent), at 20 digits too, and one unit in the
// last digit either side of each. Exact integer arithmetic builds the
// digits; the C library's correctly rounded conversion confirms that the
// texts lie on the sides of the half-way point they were built for. The
// reader rounds step by step, not once, so its reference is those steps on
// the x87, as in the random tokens above.
TEST(ParseRealDifferential, HalfWayPointsOfEveryBinadeMatchTheStepsOnTheX87) {
    x87::setControlWord();
    testing::SplitMix rng{0x6D69647377656570ULL};
    testing::Natural five = testing::Natural::of(1); // 5^(64 - e) for e < 64
    std::uint64_t tokens = 0, mismatches = 0, misplaced = 0;
    for (int e = 63; e >= -1074; --e)
        five = five * testing::Natural::of(5);
    for (int e = -1074; e <= 1023; ++e) {
        // The significand: the binade's first, its last, or one of its own.
        const std::uint64_t s = e % 3 == 0   ? 1ULL << 63
                                : e % 3 == 1 ? ~0ULL - 1
                                             : (rng.next() | (1ULL << 63)) & ~1ULL;
        const testing::Natural odd =
            testing::Natural::of(s >> 63).shiftedLeft(64) + testing::Natural::of(s << 1 | 1);
        const int k = e - 64;
        std::string digits;
        if (k >= 0) {
            digits = decimalDigits(odd.shiftedLeft(k));
        } else {
            digits = decimalDigits(odd * five);
            if (e < 63) divideShort(five, 5);
        }
        // The value is 0.digits times 10^point.
        const int point = static_cast<int>(digits.size()) + (k >= 0 ? 0 : k);
        const long double lower = std::ldexp(static_cast<long double>(s), e - 63);
        const long double upper = std::ldexp(static_cast<long double>(s + 1), e - 63);
        for (std::size_t length : {std::size_t{57}, std::size_t{20}}) {
            const std::string head = digits.substr(0, length);
            const bool exact = digits.find_first_not_of('0', head.size()) == std::string::npos;
            for (int side : {-1, 0, 1}) {
                const std::string text = side == 0 ? head : stepped(head, side);
                const std::string token =
                    text + "e" + std::to_string(point - static_cast<int>(head.size()));
                // Below, on, or above the half-way point.
                const int where = side != 0 ? side : exact ? 0 : -1;
                const long double nearest = std::strtold(token.c_str(), nullptr);
                const bool placed = where < 0   ? nearest <= lower
                                    : where > 0 ? nearest >= upper
                                                : nearest == ((s & 1) == 0 ? lower : upper);
                if (!placed && ++misplaced <= 5)
                    ADD_FAILURE() << "token " << token << " is not on side " << where
                                  << " of the half-way point at exponent " << e;
                const auto* b = reinterpret_cast<const std::uint8_t*>(token.data());
                const oracle::RealToken want = oracle::parseReal(b, token.size());
                ArithFlags flags = 0;
                Extended got{};
                const bool converted =
                    parseReal(b, static_cast<std::int32_t>(token.size()), got, flags);
                ++tokens;
                if ((!converted || !want.converted || flags != want.flags ||
                     !identical(got, x87::fromLong(want.value))) &&
                    ++mismatches <= 10)
                    ADD_FAILURE() << "token " << token << ": got " << testing::hexOf(got)
                                  << " flags " << flags << ", x87 "
                                  << testing::hexOf(x87::fromLong(want.value)) << " flags "
                                  << want.flags;
            }
        }
    }
    EXPECT_EQ(mismatches, 0u) << "of " << tokens << " tokens";
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(tokens, 2098u * 6);
}

#else

TEST(ParseRealDifferential, MatchesTheStepsOnTheX87) {
    GTEST_SKIP() << "long double is not the x87 80-bit format on this target";
}

TEST(ScalingDifferential, SingleStepsAtTiesAndCarriesMatchTheX87) {
    GTEST_SKIP() << "long double is not the x87 80-bit format on this target";
}

TEST(ParseRealDifferential, HalfWayPointsOfEveryBinadeMatchTheStepsOnTheX87) {
    GTEST_SKIP() << "long double is not the x87 80-bit format on this target";
}

#endif

} // namespace
} // namespace gauss
