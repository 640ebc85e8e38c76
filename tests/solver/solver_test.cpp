// Elimination and back substitution on small systems whose reduced form,
// residues included, and whose solution or verdict are known exactly, and on
// generated systems against the exact reference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "arith/wide.h"
#include "solver/linear_system.h"
#include "support/exact_solver.h"
#include "support/fault_capture.h"
#include "support/known_systems.h"
#include "support/split_mix.h"

namespace gauss {
namespace {

using testing::Rows;
using testing::Values;
constexpr double Inf = std::numeric_limits<double>::infinity();

LinearSystem make(const Rows& a, const Values& b) {
    LinearSystem s;
    testing::fillSystem(s, a, b);
    return s;
}

// Exact equality, sign of zero included.
void expectSame(double got, double want, const std::string& where) {
    EXPECT_EQ(doubleBits(got), doubleBits(want)) << where << ": got " << got << ", want " << want;
}

std::string at(const char* what, int i, int j = 0) {
    // Built by appending: GCC 12's -Wrestrict misfires on chains of string +.
    std::string s(what);
    s.append("[").append(std::to_string(i)).append("]");
    if (j != 0) s.append("[").append(std::to_string(j)).append("]");
    return s;
}

struct Expected {
    const Rows& reducedA;
    const Values& reducedB;
    const Values& x;
    int zeroPivots;
    Verdict verdict;
};

// Runs both phases on (a, b) and compares every entry of A, B and X bit for bit.
void expectSolvedAs(const Rows& a, const Values& b, const Expected& want, const std::string& name) {
    SCOPED_TRACE(name);
    LinearSystem s = make(a, b);
    const std::optional<std::string> eliminationFault =
        testing::faultRaisedBy([&] { forwardEliminate(s); });
    ASSERT_FALSE(eliminationFault) << *eliminationFault;
    const int n = s.n;
    ASSERT_EQ(want.reducedA.size(), static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            expectSame(s.A(i, j), want.reducedA[i - 1][j - 1], at("A", i, j));
        expectSame(s.B(i), want.reducedB[i - 1], at("B", i));
    }
    const std::optional<std::string> substitutionFault =
        testing::faultRaisedBy([&] { backSubstitute(s); });
    ASSERT_FALSE(substitutionFault) << *substitutionFault;
    EXPECT_EQ(s.zeroPivotCount, want.zeroPivots);
    EXPECT_EQ(s.verdict, want.verdict);
    for (int i = 1; i <= n; ++i)
        expectSame(s.X(i), want.x[i - 1], at("X", i));
}

bool finite(const Rows& a, const Values& b) {
    for (const auto& row : a)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    for (double v : b)
        if (!std::isfinite(v)) return false;
    return true;
}

TEST(Solver, ReducesAndSolvesTheKnownSystemsExactly) {
    for (const testing::KnownSystem& c : testing::knownSystems())
        expectSolvedAs(c.a, c.b, {c.reducedA, c.reducedB, c.x, c.zeroPivots, c.verdict}, c.name);
}

// The table's values come from the worked examples; the exact reference
// must give each of them, so that neither is taken on trust.
TEST(Solver, KnownSystemsAgreeWithTheExactReference) {
    for (const testing::KnownSystem& c : testing::knownSystems()) {
        if (!finite(c.a, c.b)) continue; // worked by hand
        SCOPED_TRACE(c.name);
        const testing::ExactOutcome exact = testing::solveExactly(c.a, c.b);
        ASSERT_EQ(exact.outOfRange, "");
        const std::size_t n = c.a.size();
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j)
                expectSame(c.reducedA[i][j], exact.reducedA[i][j], at("A", int(i + 1), int(j + 1)));
            expectSame(c.reducedB[i], exact.reducedB[i], at("B", int(i + 1)));
            expectSame(c.x[i], exact.x[i], at("X", int(i + 1)));
        }
        EXPECT_EQ(c.zeroPivots, exact.zeroPivots);
        EXPECT_EQ(c.verdict, exact.verdict);
    }
}

// Small integers and halves with many zeros, ties and repeated rows, so that
// exchanges, skipped rows, residues and zero pivots all come up.
TEST(Solver, GeneratedSystemsMatchTheExactReference) {
    testing::SplitMix rng{0x736F6C766572ULL};
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + static_cast<int>(rng.below(round < 300 ? 5 : 9));
        auto value = [&rng]() -> double {
            switch (rng.below(6)) {
            case 0:
                return 0;
            case 1:
                return rng.below(2) ? 1 : -1;
            case 2:
                return static_cast<double>(rng.below(7)) - 3;
            case 3:
                return (static_cast<double>(rng.below(201)) - 100) / 2;
            case 4:
                return (static_cast<double>(rng.below(2001)) - 1000) / 7;
            default:
                return static_cast<double>(rng.below(13)) + 1;
            }
        };
        Rows a(static_cast<std::size_t>(n), Values(static_cast<std::size_t>(n)));
        Values b(static_cast<std::size_t>(n));
        for (auto& row : a)
            for (double& v : row)
                v = value();
        if (n > 1 && rng.below(4) == 0) { // a repeated row
            const std::size_t from = rng.below(n), to = rng.below(n);
            a[to] = a[from];
        }
        for (double& v : b)
            v = value();
        const testing::ExactOutcome exact = testing::solveExactly(a, b);
        if (!exact.outOfRange.empty()) continue;
        ++compared;
        expectSolvedAs(a, b,
                       {exact.reducedA, exact.reducedB, exact.x, exact.zeroPivots, exact.verdict},
                       "system " + std::to_string(round));
    }
    EXPECT_GT(compared, 390);
}

TEST(Solver, DetailsOfTheReducedSystem) {
    // Ties: the row holding 3 moves to the top, the one holding -3 does not.
    LinearSystem ties = make({{1, 0, 0}, {3, 1, 0}, {-3, 0, 1}}, {0, 0, 0});
    forwardEliminate(ties);
    expectSame(ties.A(1, 1), 3, "A[1][1]");
    expectSame(ties.A(1, 2), 1, "A[1][2]");
    expectSame(ties.A(1, 3), 0, "A[1][3]");
    // The third row of the dependent 3x3 system reduces to zeros with a residue in B.
    LinearSystem dependent = make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {6, 15, 24});
    forwardEliminate(dependent);
    for (int j = 1; j <= 3; ++j)
        expectSame(dependent.A(3, j), 0.0, at("A", 3, j));
    expectSame(dependent.B(3), 3 * 0x1p-54, "B[3]");
    // A tiny non-zero diagonal entry instead of zero.
    LinearSystem near = make({{9, 3, 5}, {1, 4, 1}, {22, 22, 14}}, {17, 6, 58});
    forwardEliminate(near);
    expectSame(near.A(3, 3), -11 * 0x1p-59, "A[3][3]");
    // Entries beyond the order are never touched, in either phase.
    backSubstitute(near);
    for (int k = 1; k <= MaxOrder; ++k) {
        expectSame(near.A(k, 4), 0.0, at("A", k, 4));
        expectSame(near.A(4, k), 0.0, at("A", 4, k));
    }
    expectSame(near.B(4), 0.0, "B[4]");
    expectSame(near.X(4), 0.0, "X[4]");
}

TEST(Solver, FaultsWhereTheArithmeticPutsThem) {
    const struct {
        const char* name;
        Rows a;
        Values b;
        const char* fault;
    } faults[] = {
        {"overflow in elimination", {{1, -1e308}, {1, 1e308}}, {0, 0}, "EOverflow"},
        {"overflow storing the solution", {{1e-310}}, {1}, "EOverflow"},
        {"infinite pivot", {{Inf, 1}, {1, 1}}, {1, 1}, "EInvalidOp"},
        {"infinity meets -0 in back substitution", {{1, Inf}, {1, 1}}, {1, 1}, "EInvalidOp"},
    };
    for (const auto& f : faults) {
        LinearSystem s = make(f.a, f.b);
        auto raised = testing::faultRaisedBy([&] {
            forwardEliminate(s);
            backSubstitute(s);
        });
        EXPECT_EQ(raised.value_or("nothing"), f.fault) << f.name;
    }
    // A = (1, inf / 1, 1): elimination leaves -inf without a fault, X[2] is
    // -0 (1 / -inf), and row 1 faults at -0 * inf.
    LinearSystem s = make({{1, Inf}, {1, 1}}, {1, 1});
    forwardEliminate(s);
    expectSame(s.A(2, 2), -Inf, "A[2][2]");
    expectSame(s.B(2), 0.0, "B[2]");
    EXPECT_EQ(testing::faultRaisedBy([&] { backSubstitute(s); }).value_or("nothing"), "EInvalidOp");
    expectSame(s.X(2), -0.0, "X[2]");
}

// Back substitution on a store it has filled before gives the fresh result:
// the earlier verdict does not stay, and a zero-pivot row's residual reads
// the entries not yet solved as zero, not as the earlier solution (the
// residue below the diagonal times a stale X[1] would not cancel).
TEST(Solver, BackSubstitutionAgainGivesWhatAFreshStoreGives) {
    const struct {
        const char* name;
        Rows firstA;
        Values firstB;
        Rows a;
        Values b;
        Values x;
        Verdict verdict;
    } cases[] = {
        {"after an inconsistent system",
         {{1, 1}, {0, 0}},
         {2, 1},
         {{1, 1}, {0, 0}},
         {2, 0},
         {2, 0},
         Indeterminate},
        {"after a solution, a residue below the diagonal",
         {{1, 0}, {0, 1}},
         {5, 7},
         {{1, 0}, {0x1p-60, 0}},
         {3, 0},
         {3, 0},
         Indeterminate},
        {"after an indeterminate system, a solution",
         {{1, 1}, {0, 0}},
         {2, 0},
         {{1, 1}, {0, 4}},
         {2, 8},
         {0, 2},
         VerdictNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinearSystem s = make(c.firstA, c.firstB);
        backSubstitute(s);
        for (int i = 1; i <= 2; ++i) {
            for (int j = 1; j <= 2; ++j)
                s.A(i, j) = c.a[i - 1][j - 1];
            s.B(i) = c.b[i - 1];
        }
        backSubstitute(s);
        EXPECT_EQ(s.verdict, c.verdict);
        EXPECT_EQ(s.zeroPivotCount, c.verdict == VerdictNone ? 0 : 1);
        for (int i = 1; i <= 2; ++i)
            expectSame(s.X(i), c.x[i - 1], at("X", i));
    }
}

TEST(Solver, StoreStartsAllZero) {
    EXPECT_EQ(linearSystem.n, 0);
    EXPECT_EQ(linearSystem.zeroPivotCount, 0);
    EXPECT_EQ(linearSystem.verdict, 0);
    for (int i = 1; i <= MaxOrder; ++i) {
        EXPECT_EQ(doubleBits(linearSystem.B(i)), 0u);
        EXPECT_EQ(doubleBits(linearSystem.X(i)), 0u);
        for (int j = 1; j <= MaxOrder; ++j)
            ASSERT_EQ(doubleBits(linearSystem.A(i, j)), 0u);
    }
}

} // namespace
} // namespace gauss
