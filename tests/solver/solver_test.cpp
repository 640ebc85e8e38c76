// Elimination and back substitution on small systems whose reduced form,
// residues included, and whose solution or verdict are known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "arith/wide.h"
#include "solver/linear_system.h"
#include "support/fault_capture.h"
#include "support/known_systems.h"

namespace gauss {
namespace {

using testing::Rows;
using testing::Values;
constexpr double Inf = std::numeric_limits<double>::infinity();

LinearSystem make(const Rows& a, const Values& b) {
    LinearSystem s{};
    s.n = static_cast<int>(a.size());
    for (int i = 1; i <= s.n; ++i) {
        for (int j = 1; j <= s.n; ++j)
            s.A(i, j) = a[i - 1][j - 1];
        s.B(i) = b[i - 1];
    }
    return s;
}

// Exact equality, sign of zero included.
void expectSame(double got, double want, const std::string& where) {
    EXPECT_EQ(doubleBits(got), doubleBits(want)) << where << ": got " << got << ", want " << want;
}

TEST(Solver, ReducesAndSolvesExactly) {
    for (const testing::KnownSystem& c : testing::knownSystems()) {
        LinearSystem s = make(c.a, c.b);
        forwardEliminate(s);
        const int n = s.n;
        for (int i = 1; i <= n && !c.reducedA.empty(); ++i)
            for (int j = 1; j <= n; ++j)
                EXPECT_EQ(s.A(i, j), c.reducedA[i - 1][j - 1])
                    << c.name << ": A[" << i << "][" << j << "] = " << s.A(i, j);
        for (int i = 1; i <= n && !c.reducedB.empty(); ++i)
            expectSame(s.B(i), c.reducedB[i - 1], std::string(c.name) + " B" + std::to_string(i));
        backSubstitute(s);
        EXPECT_EQ(s.zeroPivotCount, c.zeroPivots) << c.name;
        EXPECT_EQ(s.verdict, c.verdict) << c.name;
        for (int i = 1; i <= n && !c.x.empty(); ++i)
            EXPECT_EQ(s.X(i), c.x[i - 1]) << c.name << ": X" << i << " = " << s.X(i);
    }
}

TEST(Solver, DetailsOfTheReducedSystem) {
    // Ties: the row holding 3 moves to the top, the one holding -3 does not.
    LinearSystem ties = make({{1, 0, 0}, {3, 1, 0}, {-3, 0, 1}}, {0, 0, 0});
    forwardEliminate(ties);
    EXPECT_EQ(ties.A(1, 1), 3);
    EXPECT_EQ(ties.A(1, 2), 1);
    EXPECT_EQ(ties.A(1, 3), 0);
    // The third row of the dependent 3x3 system reduces to zeros with a residue in B.
    LinearSystem dependent = make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {6, 15, 24});
    forwardEliminate(dependent);
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(dependent.A(3, j), 0.0);
    expectSame(dependent.B(3), 3 * 0x1p-54, "B3");
    // A tiny non-zero diagonal entry instead of zero.
    LinearSystem near = make({{9, 3, 5}, {1, 4, 1}, {22, 22, 14}}, {17, 6, 58});
    forwardEliminate(near);
    expectSame(near.A(3, 3), -11 * 0x1p-59, "A33");
    // Entries beyond the order are never touched.
    EXPECT_EQ(near.A(1, 4), 0.0);
    EXPECT_EQ(near.B(4), 0.0);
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
    // A = (1, inf / 1, 1): elimination leaves -inf without a fault, X[2] is -0.
    LinearSystem s = make({{1, Inf}, {1, 1}}, {1, 1});
    forwardEliminate(s);
    EXPECT_EQ(s.A(2, 2), -Inf);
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
