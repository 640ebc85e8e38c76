// The two properties of rounding that the double path's proof states as
// lemmas (update_bound.md, "The machine-checked steps"): rounding to a
// double is monotone, and the difference of the interval's two ends is zero
// only when they are equal and finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

#include "arith/extended.h"
#include "arith/wide.h"
#include "solver/row_update.h"
#include "support/x87.h"

namespace gauss {
namespace {

// A positive extended value from the unbiased exponent of its leading bit
// and its 64-bit significand (leading bit set).
Extended positive(int exponent, std::uint64_t significand) {
    return makeExtended(false, exponent + ExtendedBias, significand);
}

// The positive values on each side of every kind of half-way point between
// neighbouring doubles: in the subnormals, at the smallest normal, in
// ordinary binades (even and odd last bits), at a binade's top, and at and
// beyond the largest double's rounding threshold; each with its neighbours
// one 64-bit unit away.
std::vector<Extended> valuesAcrossHalfWayPoints() {
    std::vector<Extended> values;
    constexpr std::uint64_t Top = 1ULL << 63;
    const auto around = [&](int exponent, std::uint64_t significand) {
        // One unit below a binade's first value is the top of the binade
        // below it.
        values.push_back(significand == Top ? positive(exponent - 1, ~0ULL)
                                            : positive(exponent, significand - 1));
        values.push_back(positive(exponent, significand));
        values.push_back(positive(exponent, significand + 1));
    };
    constexpr std::uint64_t Half = 1ULL << 10; // half a double's unit in a 64-bit significand
    // Subnormals: at 2^-1074 a double's unit is the whole significand's
    // top bit; the half-way points are 2^-1075 and 3 * 2^-1075.
    around(-1075, Top);
    around(-1074, Top | (Top >> 1));
    around(-1060, Top | (Top >> 15));
    // The largest subnormal plus half its unit, and the smallest normal's
    // first half-way point.
    around(-1023, ~0ULL - 0x7FF);
    around(-1022, Top + Half);
    // Ordinary binades: 1 + half an ulp (tie to the even 1), 1 + 1.5 ulp
    // (tie to the even 1 + 2 ulp), and just below 2.
    for (int exponent : {-700, 0, 700}) {
        around(exponent, Top + Half);
        around(exponent, Top + 3 * Half);
        around(exponent, ~0ULL - Half + 1);
    }
    // The largest double, its rounding threshold (which rounds to infinity)
    // and far beyond it.
    around(1023, ~0ULL - 2 * Half + 1);
    around(1023, ~0ULL - Half + 1);
    around(1100, Top);
    // The same in increasing order by exact value: for positive normalised
    // values, by exponent and then significand.
    std::sort(values.begin(), values.end(), [](Extended a, Extended b) {
        return std::make_tuple(biasedExponent(a), a.significand) <
               std::make_tuple(biasedExponent(b), b.significand);
    });
    // And the negative values, in increasing order before them, and zero.
    std::vector<Extended> all;
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        all.push_back(negate(*it));
    all.push_back(ExtendedZero);
    all.insert(all.end(), values.begin(), values.end());
    return all;
}

// The order of doubles as numbers: -inf < ... < -0 == +0 < ... < inf.
bool notAbove(double a, double b) {
    return a <= b;
}

TEST(RoundingLemmas, RoundingToADoubleIsMonotone) {
    const std::vector<Extended> values = valuesAcrossHalfWayPoints();
    ASSERT_GT(values.size(), 50u);
    // The exact path's store: non-decreasing along values in increasing
    // order, and (where the x87 is at hand) the x87's own rounding of each.
    double previous = -std::numeric_limits<double>::infinity();
    for (const Extended x : values) {
        ArithFlags flags = 0;
        const double stored = storeDouble(x, flags);
        EXPECT_TRUE(notAbove(previous, stored))
            << std::hexfloat << previous << " then " << stored << " from exponent "
            << biasedExponent(x) << " significand " << x.significand;
#if GAUSS_HAVE_X87
        x87::setControlWord();
        unsigned x87Flags = 0;
        const double want = x87::store(x87::toLong(x), x87Flags);
        EXPECT_EQ(doubleBits(stored), doubleBits(want))
            << "exponent " << biasedExponent(x) << " significand " << x.significand;
#endif
        previous = stored;
    }
#if GAUSS_DOUBLE_ARITHMETIC_AS_WRITTEN
    // The hardware's sums s + y for y increasing across the half-way points
    // of s's binade (and, for the largest double, across the overflow
    // threshold): the roundings hi and lo of the interval's two ends, where
    // the double path is built (elsewhere a double sum may carry excess
    // precision, and the double path is not taken).
    const double max = std::numeric_limits<double>::max();
    struct Sum {
        double s;
        std::vector<double> ys; // increasing
    };
    const Sum sums[] = {
        {1.0,
         {0x1p-53 - 0x1p-106, 0x1p-53, 0x1p-53 + 0x1p-105, 0x1.8p-52 - 0x1p-104, 0x1.8p-52,
          0x1.8p-52 + 0x1p-104}},
        {-1.0, {-0x1p-53 - 0x1p-105, -0x1p-53, -0x1p-53 + 0x1p-106, 0.0, 0x1p-54, 0x1p-53}},
        {0x1p-1022, {-0x1p-1074, -0.0, 0x1p-1074, 0x1p-1073}},
        {max, {0x1p970 - 0x1p918, 0x1p970, 0x1p970 + 0x1p918, 0x1p971}},
        {-max, {-0x1p971, -0x1p970 - 0x1p918, -0x1p970, -0x1p970 + 0x1p918}},
    };
    for (const Sum& c : sums) {
        volatile double s = c.s;
        double before = -std::numeric_limits<double>::infinity();
        for (double y : c.ys) {
            volatile double vy = y;
            volatile double rounded = s + vy;
            const double sum = rounded;
            EXPECT_TRUE(notAbove(before, sum))
                << std::hexfloat << c.s << " + " << y << " = " << sum << " after " << before;
            before = sum;
        }
    }
#endif
}

// Whether two doubles are equal numbers, from their bits alone: both
// finite, and the same bits or both zero.
bool equalFinite(double a, double b) {
    const auto finite = [](double x) { return ((doubleBits(x) >> 52) & 0x7FF) != 0x7FF; };
    const auto isZeroBits = [](double x) { return (doubleBits(x) << 1) == 0; };
    return finite(a) && finite(b) &&
           (doubleBits(a) == doubleBits(b) || (isZeroBits(a) && isZeroBits(b)));
}

TEST(RoundingLemmas, TheEndsDifferByZeroOnlyWhenEqualAndFinite) {
    const double max = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double table[] = {0.0,       -0.0, 0x1p-1074, -0x1p-1074,  0x1p-1073,
                            0x1p-1022, 1.0,  -1.0,      1 + 0x1p-52, max,
                            -max,      inf,  -inf,      nan,         -nan};
    int equalPairs = 0;
    for (double hi : table) {
        for (double lo : table) {
            volatile double vh = hi, vl = lo;
            const bool accepted = vh - vl == 0;
            EXPECT_EQ(accepted, equalFinite(hi, lo)) << std::hexfloat << hi << " - " << lo;
            equalPairs += equalFinite(hi, lo);
        }
    }
    // Every finite value with itself, and the two zeros with each other.
    EXPECT_EQ(equalPairs, 11 + 2);
}

} // namespace
} // namespace gauss
