// formatReal against the same digit generation carried out on the x87: the
// scaling loop with the hardware's 64-bit-significand operations and powers
// of ten equal bit for bit to the program's tables, N = a * 10^17 rounded to
// an integer, then the digit string D built and rounded half up character by
// character. Texts must agree exactly.
// GAUSS_REALTEXT_DIFF_CASES sets the number of generated doubles (10 million
// by default).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arith/wide.h"
#include "support/differential.h"
#include "support/split_mix.h"
#include "support/workers.h"
#include "support/x87.h"
#include "support/x87_oracle.h"
#include "textio/power_of_ten.h"
#include "textio/real_text.h"

namespace gauss {
namespace {

#if GAUSS_HAVE_X87

std::uint64_t caseCount() {
    return testing::casesFromEnvironment("GAUSS_REALTEXT_DIFF_CASES", 10'000'000ULL);
}

std::string programText(Extended x) {
    char text[RealFieldWidth];
    formatReal(x, text);
    return std::string(text, RealFieldWidth);
}

using testing::SplitMix;

// The finite double `steps` units in the last place away from |x|, sign kept.
double neighbour(double x, std::int64_t steps) {
    std::uint64_t b = doubleBits(x);
    std::uint64_t sign = b & (1ULL << 63), mag = b & ~(1ULL << 63);
    std::int64_t m = static_cast<std::int64_t>(mag) + steps;
    m = std::clamp<std::int64_t>(m, 0, 0x7FEFFFFFFFFFFFFFLL);
    return bitsDouble(sign | static_cast<std::uint64_t>(m));
}

double withRandomSign(SplitMix& r, double x) {
    return r.below(2) ? -x : x;
}

// About digits * 10^q as a double: the integer (below 2^64, so exact in
// long double) scaled on the x87, then stored. Not always the nearest double,
// so the cases take neighbours around it. No C library conversion runs per
// case: some serialize their threads on a lock.
double scaledDecimal(std::uint64_t digits, int q) {
    return static_cast<double>(oracle::scale(static_cast<long double>(digits), q));
}

// `count` random digits, the first not zero.
std::uint64_t randomDigits(SplitMix& r, int count) {
    std::uint64_t d = 1 + r.below(9);
    for (int i = 1; i < count; ++i)
        d = d * 10 + r.below(10);
    return d;
}

// The binary exponents E whose doubles can end the scaling loop with a from
// 10 up to 16: [2^E, 2^(E+1)) meets [10^(k+1), 16 * 10^k), k from E.
struct AboveTenBand {
    int E;
    long double lo, hi;
};
const std::vector<AboveTenBand>& aboveTenBands() {
    static const std::vector<AboveTenBand> bands = [] {
        std::vector<AboveTenBand> v;
        for (int E = -1074; E <= 1023; ++E) {
            const long long k = oracle::floorDivide(E * 19728LL, 65536);
            long double lo = std::max(std::ldexp(1.0L, E), oracle::scale(10.0L, k));
            long double hi = std::min(std::ldexp(1.0L, E + 1), oracle::scale(16.0L, k));
            if (lo < hi) v.push_back({E, lo, hi});
        }
        return v;
    }();
    return bands;
}

// The double of case number i. The kinds cycle with i, so any prefix of the
// cases holds all of them.
double caseValue(std::uint64_t i) {
    SplitMix r{i ^ 0x7265616C74657874ULL};
    switch (i % 20) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: // any bit pattern, NaNs and infinities included
        return bitsDouble(r.next());
    case 5:
    case 6: // subnormals
        return withRandomSign(r, bitsDouble(r.next() & ((1ULL << 52) - 1)));
    case 7:
    case 8: { // d * 10^p and its neighbours, over the whole range
        const std::uint64_t d = randomDigits(r, 1);
        double x = scaledDecimal(d, static_cast<int>(r.between(-324, 308)));
        return withRandomSign(r, neighbour(x, r.between(-4, 4)));
    }
    case 9:
    case 10:
    case 11: {
        // Near a 16-digit tie: about a 19-digit decimal reading 4999, 5000 or
        // 5001 from the 16th digit, and its neighbours. The 18-digit
        // expansions of these end near 500.
        static constexpr std::uint64_t tails[] = {4999, 5000, 5001};
        const std::uint64_t head = randomDigits(r, 15);
        const std::uint64_t d = head * 10000 + tails[r.below(3)];
        double x = scaledDecimal(d, static_cast<int>(r.between(-342, 290)));
        return withRandomSign(r, neighbour(x, r.between(-2, 2)));
    }
    case 12:
    case 13: {
        // Exact ties: T * 10^-m with T a 16-digit integer ending in 5 and
        // T = 5^m * odd, so that the value is odd / 2^m exactly; or an integer
        // tie below 2^53.
        std::uint64_t m = r.below(23);
        std::uint64_t p5 = 1;
        for (std::uint64_t j = 0; j < m; ++j)
            p5 *= 5;
        const std::uint64_t lo = 1'000'000'000'000'000ULL, hi = 10'000'000'000'000'000ULL;
        std::uint64_t T = 0;
        for (int tries = 0; tries < 64; ++tries) {
            std::uint64_t odd = ((lo / p5) + r.below(hi / p5 - lo / p5)) | 1;
            T = odd * p5;
            if (T >= lo && T < hi && T % 10 == 5 && odd < (1ULL << 53)) break;
            T = 0;
        }
        if (T == 0 || m == 0) {
            std::uint64_t t = 1'000'000'000'000'000ULL + r.below(8'007'199'254'740'992ULL);
            return withRandomSign(r, static_cast<double>(t / 10 * 10 + 5));
        }
        return withRandomSign(r, static_cast<double>(T / p5) / static_cast<double>(1ULL << m));
    }
    case 14:
    case 15:
    case 16:
    case 17: { // scaled value from 10 up to 16
        const auto& bands = aboveTenBands();
        const AboveTenBand& b = bands[r.below(bands.size())];
        long double x = b.lo + (b.hi - b.lo) * static_cast<long double>(r.unit());
        return withRandomSign(r, neighbour(static_cast<double>(x), r.between(-1, 1)));
    }
    default: { // a random double of random magnitude, the mantissa in full
        std::uint64_t bits = (r.next() & ((1ULL << 52) - 1)) |
                             (static_cast<std::uint64_t>(r.between(1, 2046)) << 52);
        return withRandomSign(r, bitsDouble(bits));
    }
    }
}

struct Tally {
    std::uint64_t cases = 0, mismatches = 0, aboveTen = 0, tail499 = 0, tail500 = 0;
    std::vector<std::string> firstMismatches;
};

template <class Label>
void compare(const Extended& x, long double oracleValue, Label label, Tally& t) {
    oracle::TextTrace trace;
    const std::string expected = oracle::formatReal(oracleValue, &trace);
    const std::string got = programText(x);
    ++t.cases;
    t.aboveTen += trace.scaledAboveTen;
    t.tail499 += trace.tail == 499;
    t.tail500 += trace.tail == 500;
    if (expected != got) {
        ++t.mismatches;
        if (t.firstMismatches.size() < 20)
            t.firstMismatches.push_back(label() + " " + testing::hexOf(x) + ": oracle \"" +
                                        expected + "\" program \"" + got + "\"");
    }
}

void expectNoMismatches(const Tally& t) {
    EXPECT_EQ(t.mismatches, 0u);
    for (const std::string& m : t.firstMismatches)
        ADD_FAILURE() << m;
}

TEST(RealTextX87, GeneratedDoublesMatchTheHardwareSteps) {
    ASSERT_TRUE(identical(x87::fromLong(oracle::powers().small[17]), smallPowersOfTen[17]));
    const std::uint64_t total = caseCount();
    const unsigned threads = testing::workerCount(16);
    std::vector<Tally> tallies(threads);
    aboveTenBands(); // built once, before the threads read it
    testing::runWorkers(threads, [threads, total, &tallies](unsigned t) {
        x87::setControlWord();
        Tally& tally = tallies[t];
        for (std::uint64_t i = t; i < total; i += threads) {
            const double v = caseValue(i);
            compare(
                extendDouble(v), static_cast<long double>(v),
                [i] { return "case " + std::to_string(i); }, tally);
        }
    });
    Tally sum;
    for (const Tally& t : tallies) {
        sum.cases += t.cases;
        sum.mismatches += t.mismatches;
        sum.aboveTen += t.aboveTen;
        sum.tail499 += t.tail499;
        sum.tail500 += t.tail500;
        for (const std::string& m : t.firstMismatches)
            if (sum.firstMismatches.size() < 20) sum.firstMismatches.push_back(m);
    }
    std::printf("cases %" PRIu64 ", scaled value from 10 up to 16 %" PRIu64
                ", 18-digit tail 499 %" PRIu64 ", tail 500 %" PRIu64 ", mismatches %" PRIu64 "\n",
                sum.cases, sum.aboveTen, sum.tail499, sum.tail500, sum.mismatches);
    EXPECT_EQ(sum.cases, total);
    // The generators must reach the cases they aim at, not only pass them by.
    EXPECT_GE(sum.aboveTen, total / 10);
    EXPECT_GE(sum.tail499, total / 5000);
    EXPECT_GE(sum.tail500, total / 50);
    expectNoMismatches(sum);
}

// Extended values, which a double never gives: every exponent of the format
// with the smallest, the largest and a random significand, subnormals
// included. The scaling loop runs its longest here, with scales near 4950.
TEST(RealTextX87, EveryExtendedExponentMatchesTheHardwareSteps) {
    x87::setControlWord();
    Tally tally;
    SplitMix r{12345};
    for (int exp = 0; exp < ExtendedMaxExponent; ++exp) {
        const std::uint64_t lead = exp == 0 ? 0 : 1ULL << 63;
        const std::uint64_t sigs[] = {lead | (exp == 0 ? 1 : 0), lead | ~(1ULL << 63),
                                      lead | (r.next() >> 1)};
        for (std::uint64_t sig : sigs) {
            const Extended x = makeExtended(r.below(2) != 0, exp, sig);
            compare(
                x, x87::toLong(x), [exp] { return "exponent " + std::to_string(exp); }, tally);
        }
    }
    expectNoMismatches(tally);
}

#else

TEST(RealTextX87, NeedsTheX87) {
    GTEST_SKIP() << "long double is not the x87 80-bit format here; the oracle cannot run";
}

#endif

} // namespace
} // namespace gauss
