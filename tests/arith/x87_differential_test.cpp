// The portable arithmetic against the x87, bit for bit and fault for fault.
// GAUSS_DIFF_CASES sets the cases per operation (10 million by default).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "arith/operands.h"
#include "arith/wide.h"
#include "support/differential.h"
#include "support/workers.h"
#include "support/x87.h"

namespace gauss {
namespace {

using testing::SplitMix;

#if GAUSS_HAVE_X87

// Runs each portable operation and its x87 counterpart on the same operands and compares results
// and, except for comparisons, fault flags. The parameterized test hands an operation and its seed
// to differential, which splits the cases among workers; each calls runSlice with its own seed and
// Mismatch. The counts are summed after the workers finish, and the first mismatch of each failing
// worker is reported. A separate test covers widening doubles, and without an x87 a single skipped
// test stands in for them all.
std::uint64_t caseCount() {
    return testing::casesFromEnvironment("GAUSS_DIFF_CASES", 10'000'000ULL);
}

enum class Op { Add, Sub, Mul, Div, Store, RoundToInteger, Compare };

struct Mismatch {
    std::uint64_t count = 0;
    std::string first;
};

// The x87 gives its default NaN for every invalid operation; both sides
// must agree on the fault, and on the bits of every result that is a number.
bool sameResult(Extended ours, long double theirs) {
    Extended t = x87::fromLong(theirs);
    // Two NaNs must match in sign, exponent and significand; both being NaN is not enough.
    if (isNaN(ours) && isNaN(t))
        return ours.significand == t.significand && ours.signExponent == t.signExponent;
    return identical(ours, t);
}

void runSlice(Op op, std::uint64_t seed, std::uint64_t cases, Mismatch& out) {
    x87::setControlWord();
    SplitMix rng{seed};
    for (std::uint64_t i = 0; i < cases; ++i) {
        Extended a = testing::randomExtended(rng);
        Extended b = testing::relatedOperand(rng, a);
        // Subtraction, division and less depend on operand order, so the related value must appear
        // on either side. Store and RoundToInteger read only a, and the swap is what lets related
        // values reach them.
        if (rng.below(2)) std::swap(a, b);
        long double la = x87::toLong(a), lb = x87::toLong(b);
        ArithFlags ours = 0;
        unsigned theirs = 0;
        bool same = true;
        std::string got, want;
        switch (op) {
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div: {
            Extended r = op == Op::Add   ? add(a, b, ours)
                         : op == Op::Sub ? sub(a, b, ours)
                         : op == Op::Mul ? mul(a, b, ours)
                                         : div(a, b, ours);
            long double t = op == Op::Add   ? x87::add(la, lb, theirs)
                            : op == Op::Sub ? x87::sub(la, lb, theirs)
                            : op == Op::Mul ? x87::mul(la, lb, theirs)
                                            : x87::div(la, lb, theirs);
            same = sameResult(r, t) && ours == theirs;
            got = testing::hexOf(r);
            want = testing::hexOf(x87::fromLong(t));
            break;
        }
        case Op::Store: {
            double r = storeDouble(a, ours);
            double t = x87::store(la, theirs);
            // Comparing bytes keeps -0 and +0 apart, which == would not.
            same = std::memcmp(&r, &t, 8) == 0 && ours == theirs;
            got = std::to_string(doubleBits(r));
            want = std::to_string(doubleBits(t));
            break;
        }
        // Unbiased exponents run from -2 to 65, so magnitudes go from 0.25, which rounds to zero,
        // to beyond the 64-bit integer range. Setting the top bit keeps the significand normalized
        // even when a is zero or subnormal.
        case Op::RoundToInteger: {
            // Scale into the interesting range of integers first.
            Extended v =
                makeExtended(signBit(a), ExtendedBias - 2 + static_cast<int>(rng.below(68)),
                             a.significand | (1ULL << 63));
            // One case in eight takes a as drawn, so zeros, infinities and subnormals are tried
            // too.
            if (rng.below(8) == 0) v = a;
            long double lv = x87::toLong(v);
            std::int64_t r = roundToInt64(v, ours);
            long long t = x87::roundToInteger(lv, theirs);
            same = r == t && ours == theirs;
            // The failure text below prints a and b but not the scaled v, so v is added here.
            got = std::to_string(r) + " " + testing::hexOf(v);
            want = std::to_string(t);
            break;
        }
        case Op::Compare: {
            bool lt = less(a, b), eq = equal(a, b);
            // volatile makes the program load both values and compare them at run time. No flags
            // are collected here, so ours and theirs stay 0.
            volatile long double x = la, y = lb;
            bool tlt = x < y, teq = x == y;
            same = lt == tlt && eq == teq;
            got = std::to_string(lt) + std::to_string(eq);
            want = std::to_string(tlt) + std::to_string(teq);
            break;
        }
        }
        if (!same) {
            // The post-increment lets only the slice's first mismatch build the text, while later
            // ones are just counted.
            if (out.count++ == 0)
                out.first = testing::hexOf(a) + " , " + testing::hexOf(b) + " -> ours " + got +
                            " flags " + std::to_string(ours) + ", x87 " + want + " flags " +
                            std::to_string(theirs);
        }
    }
}

void differential(Op op, std::uint64_t seed) {
    const std::uint64_t cases = caseCount();
    const unsigned threads = testing::workerCount(8);
    std::vector<Mismatch> results(threads);
    testing::runWorkers(threads, [&](unsigned t) {
        // The first cases % threads workers take one extra case, so none is lost: 10 cases over 8
        // workers give two workers 2 and six workers 1. Multiplying by 1000 keeps the operations'
        // streams apart; Mul, seed 3, uses 3000 to 3007 with 8 workers.
        runSlice(op, seed * 1000 + t, cases / threads + (t < cases % threads), results[t]);
    });
    std::uint64_t mismatches = 0;
    for (auto& r : results) {
        mismatches += r.count;
        if (r.count != 0) ADD_FAILURE() << "first mismatch: " << r.first;
    }
    EXPECT_EQ(mismatches, 0u) << "of " << cases << " cases";
}

// Each operation over its own stream of cases: the seed keeps every
// operation's cases what they were whatever else is added.
struct Operation {
    const char* name;
    Op op;
    // A new operation needs an unused number, since a repeated one would draw the same operand
    // pairs again.
    std::uint64_t seed;
};

// Shown by its name, which ctest then puts in the test's name.
void PrintTo(const Operation& o, std::ostream* os) {
    *os << o.name;
}

class X87Operation : public ::testing::TestWithParam<Operation> {};

TEST_P(X87Operation, BitForBitAndFaultForFault) {
    differential(GetParam().op, GetParam().seed);
}

INSTANTIATE_TEST_SUITE_P(X87Differential, X87Operation,
                         ::testing::Values(Operation{"Add", Op::Add, 1},
                                           Operation{"Sub", Op::Sub, 2},
                                           Operation{"Mul", Op::Mul, 3},
                                           Operation{"Div", Op::Div, 4},
                                           Operation{"Store", Op::Store, 5},
                                           Operation{"RoundToInteger", Op::RoundToInteger, 6},
                                           Operation{"Compare", Op::Compare, 7}));

TEST(X87Differential, WideningEveryDoubleClassIsExact) {
    SplitMix rng{99};
    for (int i = 0; i < 1'000'000; ++i) {
        std::uint64_t bits = rng.next();
        // Every third pattern loses its exponent bits and becomes a subnormal or a signed zero,
        // classes that plain random bits seldom hit.
        if (i % 3 == 0) bits &= 0x800FFFFFFFFFFFFFULL;
        // Clearing bit 62 turns exponent field 0x7FF into 0x3FF, so a would-be NaN or infinity
        // becomes a magnitude from 1 to below 2.
        if (((bits >> 52) & 0x7FF) == 0x7FF)
            bits &= ~(1ULL << 62); // no NaNs: the program never widens one
        double d;
        std::memcpy(&d, &bits, 8);
        // volatile forces the widened value to be stored and read back as a long double at run
        // time.
        volatile long double t = d;
        ASSERT_TRUE(identical(extendDouble(d), x87::fromLong(t))) << bits;
    }
}

#else

// Keeps a visible skipped result on such targets, where the suite would otherwise contain no
// tests.
TEST(X87Differential, SkippedWithoutX87) {
    GTEST_SKIP() << "no 80-bit long double on this target: nothing to compare against";
}

#endif

} // namespace
} // namespace gauss
