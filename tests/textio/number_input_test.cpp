// The integer and real token forms, the power-of-ten tables and the scaling.
#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/differential.h"
#include "support/exact.h"
#include "support/fault_capture.h"
#include "support/x87_oracle.h"
#include "textio/console_reader.h"
#include "textio/number_input.h"
#include "textio/power_of_ten.h"

namespace gauss {
namespace {

using testing::faultRaisedBy;

std::string hex(Extended x) {
    return testing::hexOf(x);
}

const std::uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}
std::int32_t size(const std::string& s) {
    return static_cast<std::int32_t>(s.size());
}

// Concatenation by appending (GCC 12's -Wrestrict misfires on "literal" + string).
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts)
        out.append(p);
    return out;
}

// ---------------------------------------------------------------------------
// The tables, proved with exact integers.

using testing::Natural;
using testing::nearestExtended;

TEST(PowerOfTenTables, EveryEntryIsTheNearestExtendedToItsPower) {
    struct Table {
        const Extended* entries;
        int count;
        int step; // entry j holds 10^(step * j)
    };
    for (Table t : {Table{smallPowersOfTen, SmallPowerCount, 1},
                    Table{mediumPowersOfTen, MediumPowerCount, 32},
                    Table{largePowersOfTen, LargePowerCount, 512}}) {
        for (int j = 0; j < t.count; ++j) {
            int k = t.step * j;
            EXPECT_EQ(hex(t.entries[j]), hex(nearestExtended(Natural::powerOfTen(k))))
                << "10^" << k;
        }
    }
}

// floor(e * log10(2)) over every exponent a finite extended value has,
// against the exact floor: t is the largest with 10^t <= 2^e for e > 0, and
// for e < 0 the floor of -(|e| log10(2)), never a whole number, is -t - 1.
// The approximation may give the whole number next to the floor nearer zero,
// never one further out, and only where |e| log10(2) is within 0.08 above a
// whole number t, that is 2^|e| < 10^t * 10^0.08 (10^0.08 < 1.20227); it
// gives 0 only where 1 <= 2^e < 16.
TEST(PowerOfTenTables, DecimalExponentOfEveryPowerOfTwoAgainstExactIntegers) {
    const Natural ten = Natural::of(10);
    Natural power = Natural::of(1), tenToT = Natural::of(1), nextTen = ten; // 2^e, 10^t, 10^(t+1)
    std::int32_t t = 0;
    const auto nearAWholeNumber = [&] {
        return compare(power * Natural::of(100000), tenToT * Natural::of(120227)) < 0;
    };
    EXPECT_EQ(floorLog10OfPowerOfTwo(0), 0);
    for (std::int32_t e = 1; e <= -MinBinaryExponent; ++e) {
        power = power.shiftedLeft(1);
        while (compare(nextTen, power) <= 0) {
            tenToT = nextTen;
            nextTen = nextTen * ten;
            ++t;
        }
        if (e <= MaxBinaryExponent) {
            const std::int32_t k = floorLog10OfPowerOfTwo(e);
            ASSERT_TRUE(k == t || (k == t - 1 && nearAWholeNumber()))
                << "2^" << e << " gives " << k << ", floor " << t;
            ASSERT_EQ(k == 0, e <= 3) << "2^" << e;
        }
        const std::int32_t k = floorLog10OfPowerOfTwo(-e);
        ASSERT_TRUE(k == -t - 1 || (k == -t && nearAWholeNumber()))
            << "2^-" << e << " gives " << k << ", floor " << -t - 1;
        ASSERT_NE(k, 0) << "2^-" << e;
    }
}

TEST(PowerOfTenTables, ExactHelperFindsKnownRoundings) {
    // 10^27 is the last exact power; 10^28 rounds down, 10^29 rounds up
    // (known from the decimal expansions of their 64-bit neighbours).
    EXPECT_EQ(hex(nearestExtended(Natural::powerOfTen(27))), "4058:CECB8F27F4200F3A");
    EXPECT_EQ(hex(nearestExtended(Natural::powerOfTen(28))), "405C:813F3978F8940984");
    EXPECT_EQ(hex(nearestExtended(Natural::powerOfTen(29))), "405F:A18F07D736B90BE5");
    // A carry out of the significand: 2^64 - 1 rounds to 2^64.
    Natural allOnes;
    allOnes.limbs = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}; // 2^96 - 1
    EXPECT_EQ(hex(nearestExtended(allOnes)),
              hex(makeExtended(false, ExtendedBias + 96, 1ULL << 63)));
}

#if GAUSS_HAVE_X87
// The C library's correctly rounded conversion of "1e<k>", as the x87
// references hold it (x87_oracle.h): the program's tables and the oracle's
// are then the same bits.
TEST(PowerOfTenTables, AgreeWithTheCLibrarysCorrectlyRoundedConversion) {
    const oracle::Powers& p = oracle::powers();
    for (int i = 0; i < SmallPowerCount; ++i)
        EXPECT_EQ(hex(smallPowersOfTen[i]), hex(x87::fromLong(p.small[i]))) << "10^" << i;
    for (int j = 0; j < MediumPowerCount; ++j)
        EXPECT_EQ(hex(mediumPowersOfTen[j]), hex(x87::fromLong(p.medium[j]))) << "10^" << 32 * j;
    for (int j = 0; j < LargePowerCount; ++j)
        EXPECT_EQ(hex(largePowersOfTen[j]), hex(x87::fromLong(p.large[j]))) << "10^" << 512 * j;
}
#else
TEST(PowerOfTenTables, AgreeWithTheCLibrarysCorrectlyRoundedConversion) {
    GTEST_SKIP() << "long double is not the x87 80-bit format here";
}
#endif

// ---------------------------------------------------------------------------
// Integer tokens.

TEST(ParseInteger, AcceptsTheDecimalAndHexadecimalForms) {
    struct Case {
        const char* token;
        std::int32_t value;
    };
    const Case cases[] = {
        {"3", 3},
        {"0", 0},
        {"-0", 0},
        {"+17", 17},
        {"007", 7},
        {"00000000000000000000000000000000", 0}, // 32 zeros, the reader's longest token
        {"0000000000000000000000000000001", 1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-2147483647", -2147483647},
        {"x10", 16},
        {"X10", 16},
        {"$10", 16},
        {"0x10", 16},
        {"0X10", 16},
        {"-$10", -16},
        {"+$10", 16},
        {"$1f", 31},
        {"$aBcD", 0xABCD},
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"$80000000", INT32_MIN},
        {"-$80000000", INT32_MIN},
        {"$7FFFFFFF", INT32_MAX},
        {"$0000000000000000000000FFFFFFFF", -1}, // leading zeros never count
        {"0x0", 0},
        {"-x1", -1},
    };
    for (const Case& c : cases) {
        std::string t = c.token;
        std::int32_t v = 12345;
        EXPECT_TRUE(parseInteger(bytes(t), size(t), v)) << t;
        EXPECT_EQ(v, c.value) << t;
    }
}

TEST(ParseInteger, RejectsEverythingElse) {
    const std::string cases[] = {
        "",           "+",           "-",          "+-1",        "--1",         "-+1",
        "2147483648", "-2147483649", "4294967296", "4294967295", "21474836470", "99999999999",
        "$100000000", "$1000000000", "x100000000", "$",          "0x",          "x",
        "X",          "-$",          "$G",         "0xg1",       "$1 ",         "3.0",
        "3,5",        "1e3",         "-.5",        "12a",        "1-",          "0x-1",
        "$-1",        "00x1",        "0$1",        "x$1",        " 1",          "1\t",
        "\x80",       "1\xff",       "\xb9",       "\x31\x80",
    };
    for (const std::string& t : cases) {
        std::int32_t v = 0;
        EXPECT_FALSE(parseInteger(bytes(t), size(t), v)) << "\"" << t << "\"";
    }
}

TEST(ParseInteger, BoundaryOfTheDigitRule) {
    // 214748364 is the last value a decimal digit may follow, whatever the
    // digit: so 2147483649 passes the digit rule but not the range test.
    std::int32_t v = 0;
    for (int d = 0; d <= 9; ++d) {
        // Appended, not "literal" + string: GCC 12 on i686 warns falsely
        // (-Wrestrict) about the inlined copy of the concatenation.
        std::string t = "214748364";
        t += static_cast<char>('0' + d);
        EXPECT_EQ(parseInteger(bytes(t), size(t), v), d <= 7) << t;
        std::string n = "-" + t;
        EXPECT_EQ(parseInteger(bytes(n), size(n), v), d <= 8) << n;
        if (d <= 8) {
            EXPECT_EQ(v, -(2147483640LL + d));
        }
    }
    std::string past = "214748365"; // 214748365 then any digit is out
    for (int d = 0; d <= 9; ++d) {
        std::string t = "-" + past + std::to_string(d);
        EXPECT_FALSE(parseInteger(bytes(t), size(t), v)) << t;
    }
}

TEST(ParseInteger, ReadsOnlyTheGivenLength) {
    std::string t = "123456";
    std::int32_t v = 0;
    ASSERT_TRUE(parseInteger(bytes(t), 3, v));
    EXPECT_EQ(v, 123);
    EXPECT_FALSE(parseInteger(bytes(t), 0, v));
    EXPECT_FALSE(parseInteger(bytes(t), -1, v));
}

// ---------------------------------------------------------------------------
// Real tokens.

Extended ext(double d) {
    return extendDouble(d);
}

// Both forms of parseReal on one token: the flags form must report exactly
// the fault the plain form raises.
struct RealOutcome {
    bool converted = false;
    Extended value{};
    ArithFlags flags = 0;
    std::optional<std::string> fault;
};

RealOutcome parseBoth(const std::string& t) {
    RealOutcome o;
    o.converted = parseReal(bytes(t), size(t), o.value, o.flags);
    Extended plainValue = makeExtended(false, 1, 1);
    bool plainConverted = false;
    o.fault = faultRaisedBy([&] { plainConverted = parseReal(bytes(t), size(t), plainValue); });
    if (!o.fault) {
        EXPECT_EQ(plainConverted, o.converted) << t;
        EXPECT_EQ(hex(plainValue), hex(o.value)) << t;
    }
    return o;
}

TEST(ParseReal, AcceptedFormsAndTheirValues) {
    struct Case {
        const char* token;
        Extended value;
    };
    const Case cases[] = {
        {"1e3", ext(1000)},
        {"-.5", ext(-0.5)},
        {".", ext(0)},
        {"e5", ext(0)},
        {"E-5", ext(0)},
        {"-.", ext(-0.0)},
        {"-0", ext(-0.0)},
        {"-e5", ext(-0.0)},
        {"-0e-5", ext(-0.0)},
        {"+0", ext(0)},
        {"5.", ext(5)},
        {"+.5", ext(0.5)},
        {"1E+2", ext(100)},
        {"1e-0", ext(1)},
        {"25e-1", ext(2.5)},
        {"0.125", ext(0.125)},
        {"-12.5e1", ext(-125)},
        {"1e0000000000000000000000000000000000000000000000000000000000003", ext(1000)},
        {"000000000000000000000000000000000000000000000000000000000000042", ext(42)},
        {"18446744073709551615", extendInteger(UINT64_MAX)}, // 20 digits, still exact
        {"18446744073709551616", makeExtended(false, ExtendedBias + 64, 1ULL << 63)},
        // The last digit that the integer accumulation could not take: the
        // steps give 1844674407370955161 * 10 exactly, then + 9 = 2^64 + 3,
        // a tie between 2^64 + 2 and 2^64 + 4, to even.
        {"18446744073709551619", makeExtended(false, ExtendedBias + 64, (1ULL << 63) + 2)},
        {"18446744073709551615.9e1", makeExtended(false, ExtendedBias + 67, 0xA000000000000000ULL)},
        {"3", ext(3)},
        {"", ext(0)}, // nothing at all: no part is required
    };
    for (const Case& c : cases) {
        RealOutcome o = parseBoth(c.token);
        EXPECT_TRUE(o.converted) << c.token;
        EXPECT_EQ(hex(o.value), hex(c.value)) << c.token;
        EXPECT_EQ(o.flags, 0u) << c.token;
        EXPECT_FALSE(o.fault) << c.token;
    }
}

TEST(ParseReal, RejectedFormsHandBackTheDigitsTakenUnsigned) {
    struct Case {
        const char* token;
        double taken; // the digits before the failing character, as an integer
    };
    const Case cases[] = {
        {"+", 0},      {"-", 0},     {"e", 0},    {"1e", 1},    {"1e+", 1},   {"-1e-", 1},
        {"1.2.3", 12}, {"1e5.5", 1}, {"--1", 0},  {"+-1", 0},   {"INF", 0},   {"NAN", 0},
        {"inf", 0},    {"0x10", 0},  {"$10", 0},  {"3,5", 3},   {"-12a", 12}, {"-7.25x", 725},
        {"1e5e5", 1},  {"1.e", 1},   {".e", 0},   {"1 ", 1},    {"1\xb0", 1}, {"-9.9\x80", 99},
        {"\xff", 0},   {"1d5", 1},   {"1e5-", 1}, {"12-3", 12}, {"1_000", 1}, {"1e++5", 1},
    };
    for (const Case& c : cases) {
        RealOutcome o = parseBoth(c.token);
        EXPECT_FALSE(o.converted) << c.token;
        EXPECT_EQ(hex(o.value), hex(ext(c.taken))) << c.token;
        EXPECT_EQ(o.flags, 0u) << c.token;
        EXPECT_FALSE(o.fault) << c.token;
    }
    // The longest token that can fail: 63 digits and a bad character. The
    // value handed back is finite and below 10^64.
    RealOutcome o = parseBoth(std::string(63, '9') + "z");
    EXPECT_FALSE(o.converted);
    EXPECT_TRUE(less(o.value, scaleByPowerOfTen(ExtendedOne, 64)));
    EXPECT_FALSE(signBit(o.value));
}

// The exact value of at most 19 digits, built here: the integer normalized
// into the significand, negated when asked.
Extended exactDigits(const std::string& digits, bool negative) {
    std::uint64_t d = 0;
    for (char c : digits)
        d = d * 10 + static_cast<std::uint64_t>(c - '0');
    Extended x = ExtendedZero;
    if (d != 0) {
        int shift = 0;
        while ((d << shift) >> 63 == 0)
            ++shift;
        x = makeExtended(false, ExtendedBias + 63 - shift, d << shift);
    }
    return negative ? negate(x) : x;
}

// Digit runs of every length up to the 19 the exact integer takes without a
// test, split by the point at every place, with and without a sign and with
// as many leading zeros as keep the token within the reader's 64 bytes: each
// run starts anywhere against the groups of eight taken at a time. The
// exponent cancels the fraction digits, so every value is the exact integer.
TEST(ParseReal, DigitRunsAcrossTheGroupsOfEight) {
    std::uint64_t seed = 19;
    int tokens = 0;
    for (int significant = 1; significant <= 19; ++significant) {
        for (int zeros : {0, 1, 5, 7, 8, 9, 15, 16, 17, 30}) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            std::string digits(static_cast<std::size_t>(zeros), '0');
            digits += static_cast<char>('1' + seed % 9);
            for (int k = 1; k < significant; ++k)
                digits += static_cast<char>('0' + (seed >> (k * 3 % 60)) % 10);
            if (significant == 19) digits[static_cast<std::size_t>(zeros)] = '1'; // below 2^64
            for (std::size_t point = 0; point <= digits.size(); ++point) {
                for (const char* sign : {"", "-", "+"}) {
                    const std::size_t fraction = digits.size() - point;
                    std::string t = cat({sign, digits.substr(0, point)});
                    if (point < digits.size() || seed % 2 == 0)
                        t += cat({".", digits.substr(point)});
                    if (fraction > 0 || seed % 3 == 0) t += cat({"e", std::to_string(fraction)});
                    if (t.size() > static_cast<std::size_t>(RealTokenLimit)) continue;
                    RealOutcome o = parseBoth(t);
                    ++tokens;
                    EXPECT_TRUE(o.converted) << t;
                    EXPECT_EQ(hex(o.value), hex(exactDigits(digits, sign[0] == '-'))) << t;
                }
            }
        }
    }
    EXPECT_GT(tokens, 5000);
}

// A byte that is no digit at each place of a run of 24 digits, so at each
// place of a group of eight: every byte next to the digits ('/' and ':'),
// with the digits' low half ('\xb5') or one that carries when six is added
// ('\xfa' to '\xff'), NUL, the point and the exponent's mark. The token fails
// there, handing back the digits before it as an integer (exact up to 19).
TEST(ParseReal, TheFirstByteThatIsNoDigitStopsTheGroup) {
    const std::string run = "123456789012345678901234";
    for (std::size_t at = 0; at < 19; ++at) {
        for (char bad : {'/', ':', '\xb5', '\xfa', '\xff', '\0', 'a', ' '}) {
            std::string t = run;
            t[at] = bad;
            RealOutcome o = parseBoth(t);
            EXPECT_FALSE(o.converted) << at << " " << static_cast<int>(bad);
            EXPECT_EQ(hex(o.value), hex(exactDigits(run.substr(0, at), false)))
                << at << " " << static_cast<int>(bad);
        }
        // A point or an exponent there is no failure: the digits before it
        // are the integer part.
        for (const char* end : {".", "e0", ".e+0"}) {
            const std::string t = cat({run.substr(0, at), end});
            RealOutcome o = parseBoth(t);
            EXPECT_TRUE(o.converted) << t;
            EXPECT_EQ(hex(o.value), hex(exactDigits(run.substr(0, at), false))) << t;
        }
    }
}

TEST(ParseReal, RoundingOfTheSteps) {
    ArithFlags flags = 0;
    // 83e25 is 83 * 10^25 rounded once: a tie in extended, to even, giving
    // 8.3e26 + 2^25 exactly, which lies halfway between two doubles.
    RealOutcome tie = parseBoth("83e25");
    EXPECT_EQ(hex(tie.value), "4058:ABA3D58A1F1A9C00");
    EXPECT_EQ(storeDouble(tie.value, flags), 830000000000000068753031168.0);
    EXPECT_NE(storeDouble(tie.value, flags), 8.3e26);
    EXPECT_EQ(8.3e26, 830000000000000000000000000.0 - 68685922304.0);

    // 982 / 10^8 stored to a double is one unit above the nearest double.
    RealOutcome small = parseBoth("0.00000982");
    EXPECT_EQ(storeDouble(small.value, flags), std::nextafter(9.82e-6, 1.0));

    // "1" and 63 zeros: each step x 10 is rounded once 10^27 is passed, and
    // the steps end one unit above the extended nearest to 10^63; the double
    // is still 1e63.
    RealOutcome big = parseBoth(cat({"1", std::string(63, '0')}));
    EXPECT_EQ(hex(big.value), "40D0:9B934C3B330C8578");
    EXPECT_EQ(hex(nearestExtended(Natural::powerOfTen(63))), "40D0:9B934C3B330C8577");
    EXPECT_EQ(storeDouble(big.value, flags), 1e63);
    EXPECT_EQ(flags, 0u);
}

// What a converted value is, as the range's edges tell them apart: zeros and
// infinities by their exact encoding, other finite values by their exponent
// field (of either sign), anything else by its bits.
std::string classOf(Extended v) {
    if (identical(v, ExtendedZero)) return "+0";
    if (identical(v, negate(ExtendedZero))) return "-0";
    if (identical(v, ExtendedInfinity)) return "+inf";
    if (identical(v, negate(ExtendedInfinity))) return "-inf";
    if (isFinite(v) && !isZero(v)) return biasedExponent(v) == 0 ? "subnormal" : "normal";
    return "other " + hex(v);
}

TEST(ParseReal, EdgesOfTheRange) {
    constexpr const char* Overflow = "EOverflow";
    struct Case {
        const char* token;
        const char* value; // classOf the result; null where the fault leaves it unspecified
        const char* fault; // null: none, and no flag raised
    };
    const Case cases[] = {
        {"1e4932", "normal", nullptr},
        {"1.1e4932", "normal", nullptr},
        {"-1.1e4932", "normal", nullptr},
        {"1.18973149535723176502e4932", "normal", nullptr}, // just below the largest extended
        {"1.2e4932", nullptr, Overflow},
        {"-1.2e4932", nullptr, Overflow},
        {"1e4933", nullptr, Overflow},
        {"1e5119", nullptr, Overflow},
        {"1e5120", "+inf", nullptr},
        {"0e5120", "+inf", nullptr},
        {"1e4294967296", "+inf", nullptr},
        {"1e99999999999999999999999999999999999999999999999999999999999", "+inf", nullptr},
        {"-1e5120", "-inf", nullptr},
        {"-0e5120", "-inf", nullptr},
        {"0e5119", "+0", nullptr},
        {"1e-5120", "+0", nullptr},
        {"1e-4294967296", "+0", nullptr},
        {"1e-99999999999999999999999999999999999999999999999999999999999", "+0", nullptr},
        {"-1e-5120", "-0", nullptr},
        {"1e-5119", "+0", nullptr},
        {"1e-4940", "subnormal", nullptr},
        {"-1e-4960", "-0", nullptr},
        {"4e-4951", "subnormal", nullptr},
        // The fraction digits count against the exponent.
        {"10.0e5119", nullptr, Overflow},
        {"1.0e5120", nullptr, Overflow},
        {"1.00e5121", nullptr, Overflow},
        {"1.000000e5126", "+inf", nullptr},
        {"10.e-5121", "+0", nullptr},
        {"0.1e-5119", "+0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        RealOutcome o = parseBoth(c.token);
        EXPECT_TRUE(o.converted);
        if (c.value != nullptr) {
            EXPECT_EQ(classOf(o.value), c.value) << hex(o.value);
        }
        EXPECT_EQ(o.flags, c.fault != nullptr ? FlagOverflow : 0u);
        EXPECT_EQ(o.fault, c.fault != nullptr ? std::optional<std::string>(c.fault) : std::nullopt);
    }
}

TEST(ParseReal, DigitsBeyondTheExtendedRangeOverflowWhileAccumulating) {
    // Not reachable through the reader's 64-byte tokens, but the conversion
    // takes any length: 4933 digits overflow in the steps themselves.
    std::string t(4933, '9');
    RealOutcome o = parseBoth(t);
    EXPECT_EQ(o.flags, FlagOverflow);
    EXPECT_EQ(o.fault, std::optional<std::string>("EOverflow"));
    std::string fine(4932, '9');
    RealOutcome f = parseBoth(fine + "e-4932");
    EXPECT_EQ(f.flags, 0u);
    EXPECT_TRUE(f.converted);
}

TEST(ParseReal, ExponentCountsAtItsFullValueAgainstAnyNumberOfFractionDigits) {
    // A million fraction digits against an exponent of 1000005: the scale is
    // 5, however large both are.
    std::string t = cat({".", std::string(999999, '0'), "1e1000005"});
    RealOutcome o = parseBoth(t);
    EXPECT_TRUE(o.converted);
    EXPECT_EQ(hex(o.value), hex(ext(100000)));
    // An exponent of 70 digits, past any fixed-width integer, still has its
    // sign and its side of the limits.
    std::string digits70 = cat({"1", std::string(69, '0')});
    EXPECT_EQ(hex(parseBoth(cat({"1e", digits70})).value), hex(ExtendedInfinity));
    EXPECT_EQ(hex(parseBoth(cat({"-1e-", digits70})).value), hex(negate(ExtendedZero)));
    EXPECT_EQ(hex(parseBoth(cat({"1e-", std::string(70, '0'), "2"})).value),
              hex(div(ExtendedOne, ext(100))));
}

// ---------------------------------------------------------------------------
// Scaling on its own.

TEST(ScaleByPowerOfTen, FixedResultsAtTheEndsWhateverTheValue) {
    const Extended values[] = {ext(0),  ext(-0.0),   ext(1),
                               ext(-7), ext(1e-300), makeExtended(false, 0, 1)};
    for (Extended v : values) {
        ArithFlags flags = 0;
        EXPECT_EQ(hex(scaleByPowerOfTen(v, 5120, flags)), hex(ExtendedInfinity)) << hex(v);
        EXPECT_EQ(hex(scaleByPowerOfTen(v, INT32_MAX, flags)), hex(ExtendedInfinity)) << hex(v);
        EXPECT_EQ(hex(scaleByPowerOfTen(v, -5120, flags)), hex(ExtendedZero)) << hex(v);
        EXPECT_EQ(hex(scaleByPowerOfTen(v, INT32_MIN, flags)), hex(ExtendedZero)) << hex(v);
        EXPECT_EQ(hex(scaleByPowerOfTen(v, 0, flags)), hex(v));
        EXPECT_EQ(flags, 0u);
    }
}

TEST(ScaleByPowerOfTen, TakesTheStepsOfEachTable) {
    // 10^m for a scale touching one table at a time is that entry exactly.
    struct Case {
        Extended value;
        std::int32_t scale;
        Extended expected;
    };
    const Extended one = ExtendedOne, low = ext(1e-200), high = ext(1e200);
    const Case cases[] = {
        {one, 1, smallPowersOfTen[1]},
        {one, 31, smallPowersOfTen[31]},
        {one, 32, mediumPowersOfTen[1]},
        {one, 480, mediumPowersOfTen[15]},
        {one, 512, largePowersOfTen[1]},
        {one, 4608, largePowersOfTen[9]},
        {one, -1, div(one, smallPowersOfTen[1])},
        {one, -4608, div(one, largePowersOfTen[9])},
        // All three tables: 10^5119 = 10^31 * 10^480 * 10^4608, each step rounded.
        {low, 5119,
         mul(mul(mul(low, smallPowersOfTen[31]), mediumPowersOfTen[15]), largePowersOfTen[9])},
        {high, -5119,
         div(div(div(high, smallPowersOfTen[31]), mediumPowersOfTen[15]), largePowersOfTen[9])},
        // The medium table skipped: 513 = 1 + 0 * 32 + 1 * 512.
        {low, 513, mul(mul(low, smallPowersOfTen[1]), largePowersOfTen[1])},
        // The small step by 10^0 is still taken: 10^-32 = 1 / 1 / 10^32.
        {ext(3), -32, div(ext(3), mediumPowersOfTen[1])},
    };
    for (const Case& c : cases) {
        ArithFlags flags = 0;
        EXPECT_EQ(hex(scaleByPowerOfTen(c.value, c.scale, flags)), hex(c.expected)) << c.scale;
        EXPECT_EQ(flags, 0u) << c.scale;
    }
}

TEST(ScaleByPowerOfTen, OverflowFaultsAndUnderflowIsSilent) {
    ArithFlags flags = 0;
    Extended huge = scaleByPowerOfTen(ExtendedOne, 4933, flags);
    EXPECT_EQ(flags, FlagOverflow);
    EXPECT_TRUE(isInf(huge));
    EXPECT_EQ(faultRaisedBy([] { scaleByPowerOfTen(ExtendedOne, 4933); }),
              std::optional<std::string>("EOverflow"));

    flags = 0;
    Extended tiny = scaleByPowerOfTen(ExtendedOne, -4945, flags);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(biasedExponent(tiny), 0);
    EXPECT_NE(tiny.significand, 0u);
    EXPECT_FALSE(faultRaisedBy([] { scaleByPowerOfTen(ExtendedOne, -5000); }));
    EXPECT_TRUE(isZero(scaleByPowerOfTen(ExtendedOne, -5000)));
}

} // namespace
} // namespace gauss
