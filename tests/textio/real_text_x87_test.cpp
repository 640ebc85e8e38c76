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
#include "support/workers.h"
#include "support/x87.h"
#include "support/x87_oracle.h"
#include "textio/number_input.h"
#include "textio/real_text.h"

namespace gauss {
namespace {

#if GAUSS_HAVE_X87

using Text = std::array<char, RealFieldWidth>;

std::uint64_t caseCount() {
    return testing::casesFromEnvironment("GAUSS_REALTEXT_DIFF_CASES", 10'000'000ULL);
}

// The oracle's powers of ten, from the C library's correctly rounded strtold.
const oracle::Powers& oraclePowers() {
    return oracle::powers();
}

bool sameBits(long double a, Extended b) {
    return identical(x87::fromLong(a), b);
}

// The oracle's scaling: the same three table steps, on the hardware, with
// plain operators rather than flag tests per step (no step of the text form
// can fault, and the flag calls are slow under some emulators).
long double oracleScale(long double v, int scale) {
    const oracle::Powers& p = oraclePowers();
    if (scale == 0) return v;
    const bool up = scale > 0;
    const unsigned m = static_cast<unsigned>(up ? scale : -scale);
    const unsigned small = m % 32, medium = (m / 32) % 16, large = m / 512;
    v = up ? v * p.small[small] : v / p.small[small];
    if (medium != 0) v = up ? v * p.medium[medium] : v / p.medium[medium];
    if (large != 0) v = up ? v * p.large[large] : v / p.large[large];
    return v;
}

// What a case showed on the way, to check that the generators reach the
// cases they aim at.
struct Trace {
    bool finite = false;
    bool scaledAboveTen = false; // D[0] was 1 before the rounding
    int tail = -1;               // D[16..18] before the rounding
};

// floor(n / d) for d > 0, by plain integer division and a correction.
int floorDivide(int n, int d) {
    int q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

Text oracleText(long double value, Trace& trace) {
    Text out{};
    std::memset(out.data(), ' ', out.size());
    if (std::isinf(value)) {
        std::memcpy(out.data() + 19, std::signbit(value) ? "-Inf" : "+Inf", 4);
        return out;
    }
    if (std::isnan(value)) {
        std::memcpy(out.data() + 20, "Nan", 3);
        return out;
    }
    trace.finite = true;
    long double a = std::fabs(value);
    int K = 0;
    if (a != 0) {
        for (;;) {
            int e = std::ilogb(a);
            int k = floorDivide(e * 19728, 65536);
            if (k == 0) break;
            K += k;
            a = oracleScale(a, -k);
        }
    }
    const long double scaled = a * oraclePowers().small[17];
    long long N = std::llrint(scaled);

    // The 19-digit string D.
    int D[19];
    D[0] = 0;
    if (N >= 1'000'000'000'000'000'000LL) {
        D[0] = 1;
        N -= 1'000'000'000'000'000'000LL;
    }
    for (int i = 18; i >= 1; --i) {
        D[i] = static_cast<int>(N % 10);
        N /= 10;
    }
    trace.scaledAboveTen = D[0] == 1;
    trace.tail = D[16] * 100 + D[17] * 10 + D[18];

    // Half up at D[16], carrying to the left.
    if (D[16] >= 5) {
        int i = 15;
        while (D[i] == 9) {
            D[i] = 0;
            --i;
        }
        D[i] += 1;
    }
    int first = 1, exponent = K;
    if (D[0] == 1) {
        first = 0;
        exponent = K + 1;
    }
    if (D[0] > 1) {
        std::memset(out.data(), '?', out.size()); // cannot match any text of the program
        return out;
    }
    const int magnitude = std::abs(exponent);
    if (magnitude > 9999) {
        std::memset(out.data(), '?', out.size());
        return out;
    }
    char* t = out.data();
    t[0] = std::signbit(value) ? '-' : ' ';
    t[1] = static_cast<char>('0' + D[first]);
    t[2] = '.';
    for (int i = 1; i < 15; ++i)
        t[2 + i] = static_cast<char>('0' + D[first + i]);
    t[17] = 'E';
    t[18] = exponent < 0 ? '-' : '+';
    t[19] = static_cast<char>('0' + magnitude / 1000);
    t[20] = static_cast<char>('0' + magnitude / 100 % 10);
    t[21] = static_cast<char>('0' + magnitude / 10 % 10);
    t[22] = static_cast<char>('0' + magnitude % 10);
    return out;
}

Text programText(Extended x) {
    Text out{};
    formatReal(x, out.data());
    return out;
}

std::uint64_t mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

struct Random {
    std::uint64_t s;
    std::uint64_t next() { return s = mix(s); }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo + 1)));
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
};

// The finite double `steps` units in the last place away from |x|, sign kept.
double neighbour(double x, std::int64_t steps) {
    std::uint64_t b = doubleBits(x);
    std::uint64_t sign = b & (1ULL << 63), mag = b & ~(1ULL << 63);
    std::int64_t m = static_cast<std::int64_t>(mag) + steps;
    m = std::clamp<std::int64_t>(m, 0, 0x7FEFFFFFFFFFFFFFLL);
    return bitsDouble(sign | static_cast<std::uint64_t>(m));
}

double withRandomSign(Random& r, double x) {
    return r.below(2) ? -x : x;
}

// About digits * 10^q as a double: the integer (below 2^64, so exact in
// long double) scaled on the x87, then stored. Not always the nearest double,
// so the cases take neighbours around it. No C library conversion runs per
// case: some serialize their threads on a lock.
double scaledDecimal(std::uint64_t digits, int q) {
    return static_cast<double>(oracleScale(static_cast<long double>(digits), q));
}

// `count` random digits, the first not zero.
std::uint64_t randomDigits(Random& r, int count) {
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
            int k = floorDivide(E * 19728, 65536);
            long double lo = std::max(std::ldexp(1.0L, E), oracleScale(10.0L, k));
            long double hi = std::min(std::ldexp(1.0L, E + 1), oracleScale(16.0L, k));
            if (lo < hi) v.push_back({E, lo, hi});
        }
        return v;
    }();
    return bands;
}

// The double of case number i. The kinds cycle with i, so any prefix of the
// cases holds all of them.
double caseValue(std::uint64_t i) {
    Random r{mix(i ^ 0x7265616C74657874ULL)};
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
    Trace trace;
    const Text expected = oracleText(oracleValue, trace);
    const Text got = programText(x);
    ++t.cases;
    t.aboveTen += trace.scaledAboveTen;
    t.tail499 += trace.tail == 499;
    t.tail500 += trace.tail == 500;
    if (expected != got) {
        ++t.mismatches;
        if (t.firstMismatches.size() < 20)
            t.firstMismatches.push_back(label() + " " + testing::hexOf(x) + ": oracle \"" +
                                        std::string(expected.data(), expected.size()) +
                                        "\" program \"" + std::string(got.data(), got.size()) +
                                        "\"");
    }
}

void expectNoMismatches(const Tally& t) {
    EXPECT_EQ(t.mismatches, 0u);
    for (const std::string& m : t.firstMismatches)
        ADD_FAILURE() << m;
}

TEST(RealTextX87, OraclePowersAreTheProgramsTables) {
    const oracle::Powers& p = oraclePowers();
    for (int i = 0; i < SmallPowerCount; ++i)
        EXPECT_TRUE(sameBits(p.small[i], smallPowersOfTen[i])) << "10^" << i;
    for (int j = 0; j < MediumPowerCount; ++j)
        EXPECT_TRUE(sameBits(p.medium[j], mediumPowersOfTen[j])) << "10^" << 32 * j;
    for (int j = 0; j < LargePowerCount; ++j)
        EXPECT_TRUE(sameBits(p.large[j], largePowersOfTen[j])) << "10^" << 512 * j;
}

TEST(RealTextX87, GeneratedDoublesMatchTheHardwareSteps) {
    ASSERT_TRUE(sameBits(oraclePowers().small[17], smallPowersOfTen[17]));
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
    Random r{12345};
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
