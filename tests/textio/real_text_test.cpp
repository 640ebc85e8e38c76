// The real text form on chosen values: the texts every reader of a listing
// sees, the special forms, and the extended values a double never gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "textio/real_text.h"

namespace gauss {
namespace {

std::string text(Extended x) {
    char out[RealFieldWidth + 8];
    for (char& c : out)
        c = '#';
    std::int32_t length = formatReal(x, out);
    EXPECT_EQ(length, RealFieldWidth);
    EXPECT_EQ(out[RealFieldWidth], '#') << "nothing is written past the field";
    return std::string(out, static_cast<std::size_t>(length));
}

std::string text(double x) {
    return text(extendDouble(x));
}

TEST(RealText, DoublesGiveTheirTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double value;
        const char* expected;
    } cases[] = {
        {"1", 1.0, " 1.00000000000000E+0000"},
        {"-2.5", -2.5, "-2.50000000000000E+0000"},
        {"0.1", 0.1, " 1.00000000000000E-0001"},
        {"1/3", 1.0 / 3.0, " 3.33333333333333E-0001"},
        {"100", 100.0, " 1.00000000000000E+0002"},
        {"0.00001", 0.00001, " 1.00000000000000E-0005"},
        {"15", 15.0, " 1.50000000000000E+0001"},
        {"0", 0.0, " 0.00000000000000E+0000"},
        {"negative zero", -0.0, "-0.00000000000000E+0000"},
        {"rounding carries into a new leading digit", 9.999999999999999, " 1.00000000000000E+0001"},
        {"scaled value above 10: 16th digit dropped", 12.345678901234567,
         " 1.23456789012345E+0001"},
        {"scaled value above 10, just above 10", 10.000000000000005, " 1.00000000000000E+0001"},
        {"scaled value above 10, large", 123456789012345678.0, " 1.23456789012345E+0017"},
        {"exact tie goes up", 4240884520211585.0, " 4.24088452021159E+0015"},
        {"18-digit expansion rounds to a tie", -615.8281195349565, "-6.15828119534957E+0002"},
        {"largest double", 1.7976931348623157e308, " 1.79769313486232E+0308"},
        {"smallest normal double", 2.2250738585072014e-308, " 2.22507385850720E-0308"},
        {"smallest subnormal double", 4.9406564584124654e-324, " 4.94065645841247E-0324"},
        {"subnormal", -1e-310, "-9.99999999999997E-0311"},
        {"positive infinity", inf, "                   +Inf"},
        {"negative infinity", -inf, "                   -Inf"},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), "                    Nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.value), c.expected) << c.what;
}

TEST(RealText, EveryNaNIsNanWhateverItsSignAndPayload) {
    const Extended nans[] = {
        makeExtended(false, ExtendedMaxExponent, 0xC000000000000000ULL),
        makeExtended(true, ExtendedMaxExponent, 0xC000000000000000ULL),  // the default NaN
        makeExtended(false, ExtendedMaxExponent, 0x8000000000000001ULL), // signalling
        makeExtended(true, ExtendedMaxExponent, 0xFFFFFFFFFFFFFFFFULL),
        makeExtended(false, ExtendedMaxExponent, 0), // no leading bit
        makeExtended(true, ExtendedMaxExponent, 0x4000000000000000ULL),
    };
    for (const Extended& x : nans)
        EXPECT_EQ(text(x), "                    Nan") << x.signExponent << ":" << x.significand;
    EXPECT_EQ(text(extendDouble(-std::numeric_limits<double>::quiet_NaN())),
              "                    Nan");
    EXPECT_EQ(text(extendDouble(std::numeric_limits<double>::signaling_NaN())),
              "                    Nan");
}

// Extended values beyond the double range keep four exponent digits: the
// largest is about 1.19e4932 and the smallest subnormal about 3.6e-4951.
TEST(RealText, ExtendedValuesBeyondTheDoubleRange) {
    struct Case {
        Extended value;
        const char* expected;
    } cases[] = {
        {makeExtended(false, 0x7FFE, 0xFFFFFFFFFFFFFFFFULL), " 1.18973149535723E+4932"},
        {makeExtended(true, 1, 0x8000000000000000ULL), "-3.36210314311209E-4932"},
        {makeExtended(false, 0, 1), " 3.64519953188247E-4951"},
        {makeExtended(false, 0, 0x7FFFFFFFFFFFFFFFULL), " 3.36210314311209E-4932"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.value), c.expected);
}

// Encodings a double never widens to: the text is that of the value they
// stand for. A zero significand is zero whatever the exponent field holds.
TEST(RealText, NonCanonicalEncodingsShowTheirValue) {
    // 1.5 * 2^-2 with the leading bit cleared and the exponent one higher.
    const Extended unnormal = makeExtended(false, ExtendedBias - 1, 0x6000000000000000ULL);
    EXPECT_EQ(text(unnormal), text(0.375));
    const Extended pseudoDenormal = makeExtended(true, 0, 0x8000000000000000ULL);
    EXPECT_EQ(text(pseudoDenormal), text(makeExtended(true, 1, 0x8000000000000000ULL)));
    EXPECT_EQ(text(makeExtended(false, 0x1234, 0)), " 0.00000000000000E+0000");
    EXPECT_EQ(text(makeExtended(true, 0x7FFE, 0)), "-0.00000000000000E+0000");
}

} // namespace
} // namespace gauss
