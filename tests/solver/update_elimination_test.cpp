// Whole eliminations and back substitutions on each double kernel against
// the exact path alone: the store compared after every row update, and the
// same fault (class, row update and element) where one arises.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "arith/operands.h"
#include "arith/wide.h"
#include "solver/emulated_lanes.h"
#include "solver/kernel_registry.h"
#include "solver/linear_system.h"
#include "solver/row_update.h"
#include "support/differential.h"
#include "support/fault_capture.h"

namespace gauss {
namespace {

using testing::SplitMix;
using update::Kernel;

// The shift keeps the top 53 bits of the draw, which a double holds exactly, and 0x1p-53 turns
// them into a fraction in [0, 1). A draw of 2^63 becomes 2^52 * 2^-53 = 0.5, the middle of the
// range.
double uniform(SplitMix& rng, double low, double high) {
    return low + (high - low) * static_cast<double>(rng.next() >> 11) * 0x1p-53;
}

enum Kind {
    Random,
    Integer,
    Hilbert,
    Scaled,
    Sparse,
    RankDeficient,
    Huge,
    Infinite,
    Tiny,
    Ties,
    Kinds
};
// Indexed by the Kind's value, so a new kind needs its name at the same position, ahead of Kinds,
// which serves as the count.
const char* const KindNames[] = {"random",         "integer", "hilbert",  "scaled", "sparse",
                                 "rank-deficient", "huge",    "infinite", "tiny",   "ties"};

// Needs n >= 1. Each draw advances the shared generator, so one draw more or less for any kind
// changes every system built after it.
LinearSystem makeSystem(Kind kind, int n, SplitMix& rng) {
    LinearSystem s{};
    s.n = n;
    // The exponent, from -450 to 449, is drawn once per row, so a row's coefficients and
    // right-hand side share it.
    for (int i = 1; i <= n; ++i) {
        // Scaled rows reach the ends of the double path's domain and beyond.
        const double scale =
            kind == Scaled ? std::ldexp(1.0, static_cast<int>(rng.below(900)) - 450) : 1.0;
        // Column n + 1 stands for the right-hand side.
        for (int j = 1; j <= n + 1; ++j) {
            double v;
            switch (kind) {
            case Integer:
            case Ties:
                // Ties gives -1, 0 or 1 and Integer -9 to 9. The cast to int comes before the
                // offset is taken off, so that the result can be negative.
                v = static_cast<double>(static_cast<int>(rng.below(kind == Ties ? 3 : 19)) -
                                        (kind == Ties ? 1 : 9));
                break;
            case Hilbert:
                v = j <= n ? 1.0 / (i + j - 1) : 1.0;
                break;
            case Sparse:
                v = rng.below(5) == 0 ? uniform(rng, -10, 10) : 0.0;
                break;
            case Huge:
                v = rng.below(4) == 0 ? uniform(rng, -1.7e308, 1.7e308)
                                      : uniform(rng, -1e300, 1e300);
                break;
            case Tiny:
                // 2^-1040 lies below the normal doubles, so those entries lose low bits; with
                // either factor a nonzero entry stays under 2^-400, outside the double path's
                // domain.
                v = uniform(rng, -1, 1) * (rng.below(2) ? 0x1p-1040 : 0x1p-900);
                break;
            default:
                v = uniform(rng, -100, 100) * scale;
                break;
            }
            if (j <= n)
                s.A(i, j) = v;
            else
                s.B(i) = v;
        }
    }
    // Rows past n / 2 become combinations of earlier rows, up to rounding. For n = 5, rows 3 and 4
    // come from rows 1 and 2, and row 5 from the new row 3, so the rank is about 2.
    if (kind == RankDeficient && n > 2) {
        for (int i = n / 2 + 1; i <= n; ++i) {
            const double f = static_cast<double>(static_cast<int>(rng.below(7)) - 3);
            for (int j = 1; j <= n; ++j)
                s.A(i, j) = s.A(i - n / 2, j) * f + s.A(1, j);
            // The same factor is applied here, so the dependent equations still agree with the
            // others up to rounding.
            s.B(i) = s.B(i - n / 2) * f + s.B(1);
        }
    }
    if (kind == Infinite) {
        const double inf = std::numeric_limits<double>::infinity();
        s.A(1 + static_cast<int>(rng.below(static_cast<std::uint32_t>(n))),
            1 + static_cast<int>(rng.below(static_cast<std::uint32_t>(n)))) =
            rng.below(2) ? inf : -inf;
    }
    return s;
}

// What one row update left: where it stood, its fault, and a digest of the
// whole store.
struct Step {
    int i, r;
    ArithFlags flags;
    int element;
    std::uint64_t digest;
    bool operator==(const Step&) const = default;
};

// Works on the bits, so +0 and -0 count as different. Each step can be undone (an exclusive or,
// then an odd multiplier modulo 2^64), so two stores of one order that differ in a single value
// never share a digest.
std::uint64_t digest(const LinearSystem& s) {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](double x) { h = (h ^ doubleBits(x)) * 1099511628211ULL; };
    for (int i = 1; i <= s.n; ++i) {
        for (int j = 1; j <= s.n; ++j)
            mix(s.A(i, j));
        mix(s.B(i));
        mix(s.X(i));
    }
    return h;
}

struct Trace {
    std::vector<Step> steps;
    std::optional<std::string> fault;
    LinearSystem end;
};

void record(void* context, const LinearSystem& s, int i, int r, const update::RowOutcome& o) {
    // The braces fill Step by position, so the order of its fields matters here and in substitute.
    static_cast<Trace*>(context)->steps.push_back({i, r, o.flags, o.element, digest(s)});
}

// Works on a copy, so each kernel starts from the same system; a null kernel means the exact path.
// The trace lives outside the lambda, so steps recorded before a fault are kept.
Trace eliminate(const LinearSystem& start, const Kernel* kernel) {
    Trace run;
    run.end = start;
    run.fault = testing::faultRaisedBy(
        [&] { update::forwardEliminateWith(run.end, kernel, record, &run); });
    return run;
}

Trace substitute(const LinearSystem& reduced, const Kernel* kernel) {
    Trace run;
    run.end = reduced;
    run.fault = testing::faultRaisedBy([&] { update::backSubstituteWith(run.end, kernel); });
    // One Step sums up the whole back substitution: i and r carry the zero pivot count and the
    // verdict, which the digest leaves out.
    run.steps.push_back({run.end.zeroPivotCount, run.end.verdict, 0, 0, digest(run.end)});
    return run;
}

std::string describe(const std::vector<Step>& want, const std::vector<Step>& got) {
    for (std::size_t k = 0; k < want.size() && k < got.size(); ++k)
        if (!(want[k] == got[k]))
            return "first difference at row update " + std::to_string(k) + " (pivot " +
                   std::to_string(want[k].i) + ", row " + std::to_string(want[k].r) + ")";
    // Reached when the shared prefix agrees, as when one run stopped earlier than the other.
    return "row updates: " + std::to_string(want.size()) + " against " + std::to_string(got.size());
}

// The comparison itself, apart from the test so that a target without a
// kernel never makes room for its systems.
[[gnu::noinline]] void compareEliminations(const std::vector<const Kernel*>& kernels) {
    const std::uint64_t rounds = testing::casesFromEnvironment("GAUSS_UPDATE_SYSTEMS", 200);
    const int orders[] = {1, 2, 3, 4, 5, 7, 9, 16, 33, 50};
    SplitMix rng{4242};
    int systems = 0, faults = 0;
    for (std::uint64_t round = 0; round < rounds; ++round) {
        for (int kind = 0; kind < Kinds; ++kind) {
            // The bound must equal the number of entries in orders.
            const int n = orders[rng.below(10)];
            const LinearSystem start = makeSystem(static_cast<Kind>(kind), n, rng);
            const Trace exact = eliminate(start, nullptr);
            // A faulted elimination leaves nothing to substitute into; the empty trace is never
            // compared, because the kernel loop continues past it.
            const Trace exactBack = exact.fault ? Trace{} : substitute(exact.end, nullptr);
            ++systems;
            faults += exact.fault || exactBack.fault ? 1 : 0;
            for (const Kernel* kernel : kernels) {
                const std::string where = std::string(kernel->name) + ", " + KindNames[kind] +
                                          " system of order " + std::to_string(n) + ", round " +
                                          std::to_string(round);
                const Trace fast = eliminate(start, kernel);
                EXPECT_TRUE(fast.steps == exact.steps)
                    << where << ": " << describe(exact.steps, fast.steps);
                EXPECT_EQ(fast.fault.value_or("none"), exact.fault.value_or("none")) << where;
                if (exact.fault) continue;
                // Starts from the kernel's own reduced store, so both phases are tested as one
                // run.
                const Trace back = substitute(fast.end, kernel);
                EXPECT_TRUE(back.steps == exactBack.steps) << where << ": back substitution";
                EXPECT_EQ(back.fault.value_or("none"), exactBack.fault.value_or("none")) << where;
            }
        }
    }
    std::printf("%d systems, %d of them faulting, on %d kernels\n", systems, faults,
                static_cast<int>(kernels.size()));
    // Without a faulting system, the fault comparisons would only have matched "none" with "none".
    EXPECT_GT(faults, 0);
}

TEST(UpdateElimination, EveryKernelLeavesTheExactPathsStoreAfterEveryRowUpdate) {
    const std::vector<const Kernel*> kernels = testing::kernelsUnderTest();
    if (kernels.empty()) GTEST_SKIP() << "no double kernel on this target";
    compareEliminations(kernels);
}

} // namespace
} // namespace gauss
