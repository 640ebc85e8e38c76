// The fused update store(a - q * b) against the separate operations and the
// x87, on operands drawn the way elimination and back substitution draw them
// (and on edge classes that must leave the fast path).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "arith/fused.h"
#include "arith/operands.h"
#include "arith/wide.h"
#include "support/differential.h"
#include "support/fault_capture.h"
#include "support/workers.h"
#include "support/x87.h"

namespace gauss {
namespace {

using testing::SplitMix;

// Checks storeDifference against mul, sub and storeDouble run one after another and, where the
// target has an x87, against the hardware as well. Workers draw operands from seeded streams, so a
// failing case can be drawn again from the same seed. Each worker counts disagreements in its own
// Tally, which the test reads once the workers are done. A second test fixes three operand sets
// and the fault each must raise.
double randomDouble(SplitMix& rng) {
    switch (rng.below(8)) {
    case 0:
        return bitsDouble(rng.next() & 0x800FFFFFFFFFFFFFULL); // subnormal
    case 1:
        return bitsDouble((rng.next() & 0x800FFFFFFFFFFFFFULL) | (0x7FEULL << 52)); // huge
    case 2:
        return bitsDouble((rng.next() & 0x800FFFFFFFFFFFFFULL) | (1ULL << 52)); // tiny normal
    case 3:
        return static_cast<double>(static_cast<int>(rng.below(41)) - 20); // small integers, zero
    // Cases 4 to 7 share this label, so half the draws land here, with magnitudes from 2^-30 to
    // just under 2^30.
    default: {
        std::uint64_t bits = rng.next();
        // Moderate exponents most of the time, as in the solver.
        bits = (bits & 0x800FFFFFFFFFFFFFULL) | ((1023ULL - 30 + rng.below(60)) << 52);
        return bitsDouble(bits);
    }
    }
}

struct Tally {
    std::uint64_t mismatches = 0;
    std::string first;
};

void run(std::uint64_t seed, std::uint64_t cases, Tally& tally) {
#if GAUSS_HAVE_X87
    // The control word belongs to the thread, so each worker has to set its own before its first
    // x87 operation.
    x87::setControlWord();
#endif
    SplitMix rng{seed};
    for (std::uint64_t i = 0; i < cases; ++i) {
        double a = randomDouble(rng), b = randomDouble(rng);
        Extended q;
        ArithFlags qFlags = 0;
        switch (rng.below(4)) {
        case 0:
            q = testing::randomExtended(rng);
            break;
        case 1: { // a quotient m / p with |m| <= |p|, and a chosen to cancel
            double m = randomDouble(rng), p = randomDouble(rng);
            q = div(extendDouble(m), extendDouble(p), qFlags);
            ArithFlags f = 0;
            double t = storeDouble(mul(q, extendDouble(b), f), f);
            // With a equal to the stored product, the subtraction leaves little more than rounding
            // residue. The draw comes before the flag test, so the stream advances equally whether
            // or not the product faulted.
            if (rng.below(2) && f == 0) a = t;
            break;
        }
        default:
            q = extendDouble(randomDouble(rng));
            break;
        }
        // A skipped case still counts towards the total. An infinite q passes this filter.
        if (qFlags != 0 || isNaN(q)) continue;
        ArithFlags fusedFlags = 0, separateFlags = 0;
        double fused = storeDifference(a, q, b, fusedFlags);
        // The separate operations, stopped at the first that faults.
        double separate = 0;
        const Extended t = mul(q, extendDouble(b), separateFlags);
        // After a faulting product, d merely holds t and is not stored. separate then stays +0,
        // and fused must have those same bits.
        const Extended d = separateFlags == 0 ? sub(extendDouble(a), t, separateFlags) : t;
        if (separateFlags == 0) separate = storeDouble(d, separateFlags);
        // Comparing bits tells -0 from +0; two NaNs agree whatever their payloads.
        bool same = fusedFlags == separateFlags && (doubleBits(fused) == doubleBits(separate) ||
                                                    (fused != fused && separate != separate));
#if GAUSS_HAVE_X87
        unsigned f1 = 0, f2 = 0, f3 = 0;
        long double product = x87::mul(x87::toLong(q), static_cast<long double>(b), f1);
        long double difference = x87::sub(static_cast<long double>(a), product, f2);
        double hardware = x87::store(difference, f3);
        // The hardware runs all three steps even after a fault, so only the earliest non-zero
        // flags are comparable with the fused ones.
        const unsigned firstFault = f1 != 0 ? f1 : f2 != 0 ? f2 : f3;
        same = same && firstFault == fusedFlags &&
               (fusedFlags != 0 || doubleBits(fused) == doubleBits(hardware) ||
                (fused != fused && hardware != hardware));
#endif
        if (!same && tally.mismatches++ == 0)
            tally.first =
                "a=" + std::to_string(doubleBits(a)) + " b=" + std::to_string(doubleBits(b)) +
                " q=" + std::to_string(q.signExponent) + ":" + std::to_string(q.significand) +
                " fused=" + std::to_string(doubleBits(fused)) +
                " separate=" + std::to_string(doubleBits(separate));
    }
}

TEST(FusedUpdate, SameBitsAndFaultsAsTheSeparateOperations) {
    const std::uint64_t cases = testing::casesFromEnvironment("GAUSS_DIFF_CASES", 10'000'000ULL);
    const unsigned threads = 8;
    std::vector<Tally> tallies(threads);
    // By default each worker runs 1,250,000 cases, on seeds 500 to 507. Separate tallies make a
    // lock unnecessary.
    testing::runWorkers(threads, [&](unsigned t) { run(500 + t, cases / threads, tallies[t]); });
    for (const Tally& t : tallies)
        EXPECT_EQ(t.mismatches, 0u) << t.first;
}

TEST(FusedUpdate, FaultsAriseAtTheOperation) {
    // Overflow at the store and invalid operations come from the separate path.
    const struct {
        double a;
        Extended q;
        double b;
        const char* fault;
    } cases[] = {
        {1e308, ExtendedOne, -1e308, "EOverflow"},
        {1, ExtendedZero, __builtin_inf(), "EInvalidOp"},
        {__builtin_inf(), ExtendedOne, __builtin_inf(), "EInvalidOp"},
    };
    for (const auto& c : cases) {
        auto raised = testing::faultRaisedBy([&] { storeDifference(c.a, c.q, c.b); });
        EXPECT_EQ(raised.value_or("nothing"), c.fault);
    }
}

} // namespace
} // namespace gauss
