// Elimination and back substitution on small systems whose reduced form,
// residues included, and whose solution or verdict are known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "solver/linear_system.h"
#include "support/fault_capture.h"

namespace gauss {
namespace {

using Rows = std::vector<std::vector<double>>;
using Values = std::vector<double>;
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

std::uint64_t bitsOf(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

// Exact equality, sign of zero included.
void expectSame(double got, double want, const std::string& where) {
    EXPECT_EQ(bitsOf(got), bitsOf(want)) << where << ": got " << got << ", want " << want;
}

struct Case {
    const char* name;
    Rows a;
    Values b;
    Rows reducedA; // empty: not checked
    Values reducedB;
    Values x; // empty: not checked
    int zeroPivots;
    Verdict verdict;
};

const Case cases[] = {
    {"order 1", {{4}}, {2}, {{4}}, {2}, {0.5}, 0, VerdictNone},
    {"order 1 zero, consistent", {{0}}, {0}, {{0}}, {0}, {0}, 1, Indeterminate},
    {"order 1 zero, inconsistent", {{0}}, {3}, {{0}}, {3}, {0}, 1, Inconsistent},
    {"two exchanges in column 1",
     {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}},
     {6, 15, 25},
     {{7, 8, 10}, {0, 0.75, 1.5}, {0, 0, -0.5714285714285714}},
     {25, 2.25, -0.5714285714285714},
     {},
     0,
     VerdictNone},
    {"no exchange, residue below the diagonal",
     {{13, 1}, {7, 1}},
     {14, 8},
     {{13, 1}, {-0x1p-61, 0.46153846153846156}},
     {14, 0.46153846153846156},
     {},
     0,
     VerdictNone},
    {"exchange in columns 2 and 3 only",
     {{13, 1, 1}, {5, 9, 8}, {7, 14, 9}},
     {15, 22, 30},
     {{13, 1, 1}, {0, 13.461538461538462, 8.461538461538462}, {-0x1p-61, 0, 2.1999999999999997}},
     {15, 21.923076923076923, 2.1999999999999997},
     {},
     0,
     VerdictNone},
    {"zero column: the last column takes part in the residual",
     {{0, 1}, {0, 1}},
     {1, 1},
     {{0, 1}, {0, 1}},
     {1, 1},
     {0, 1},
     1,
     Indeterminate},
    {"ties do not exchange",
     {{1, 0, 0}, {3, 1, 0}, {-3, 0, 1}},
     {0, 0, 0},
     {},
     {},
     {},
     0,
     VerdictNone},
    {"exchange then solve",
     {{1, 2}, {3, 4}},
     {5, 6},
     {{3, 4}, {0, 0.6666666666666666}},
     {6, 3},
     {-4, 4.5},
     0,
     VerdictNone},
    {"rounding shows in the solution",
     {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}},
     {8, -11, -3},
     {{-3, -1, 2}, {0, 1.6666666666666667, 0.6666666666666666}, {0, 0, 0.2}},
     {-11, 4.333333333333333, -0.1999999999999999},
     {2.000000000000001, 2.999999999999999, -0.9999999999999994},
     0,
     VerdictNone},
    {"dependent rows, consistent",
     {{1, 1}, {2, 2}},
     {2, 4},
     {{2, 2}, {0, 0}},
     {4, 0},
     {2, 0},
     1,
     Indeterminate},
    {"dependent rows, inconsistent", {{1, 1}, {2, 2}}, {2, 5}, {}, {5, -0.5}, {}, 1, Inconsistent},
    {"residue in B makes an exactly solvable system inconsistent",
     {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
     {6, 15, 24},
     {},
     {},
     {},
     1,
     Inconsistent},
    {"singular in exact arithmetic, regular after rounding",
     {{9, 3, 5}, {1, 4, 1}, {22, 22, 14}},
     {17, 6, 58},
     {},
     {},
     {-8.659090909090908, -1.2727272727272727, 19.75},
     0,
     VerdictNone},
    {"infinite coefficient of order 1", {{Inf}}, {1}, {{Inf}}, {1}, {0}, 0, VerdictNone},
    // Several zero-pivot rows: any row with a non-zero residual decides.
    {"two zero rows, the upper one consistent",
     {{0, 0}, {0, 0}},
     {0, 1},
     {},
     {},
     {0, 0},
     2,
     Inconsistent},
    {"two zero rows, the lower one consistent",
     {{0, 0}, {0, 0}},
     {1, 0},
     {},
     {},
     {0, 0},
     2,
     Inconsistent},
    {"two zero rows, both consistent", {{0, 0}, {0, 0}}, {0, 0}, {}, {}, {0, 0}, 2, Indeterminate},
    {"three zero rows, the middle one inconsistent",
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {0, 5, 0},
     {},
     {},
     {0, 0, 0},
     3,
     Inconsistent},
    {"three zero rows, all consistent",
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {0, -0.0, 0},
     {},
     {},
     {0, 0, 0},
     3,
     Indeterminate},
};

TEST(Solver, ReducesAndSolvesExactly) {
    for (const Case& c : cases) {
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
        EXPECT_EQ(bitsOf(linearSystem.B(i)), 0u);
        EXPECT_EQ(bitsOf(linearSystem.X(i)), 0u);
        for (int j = 1; j <= MaxOrder; ++j)
            ASSERT_EQ(bitsOf(linearSystem.A(i, j)), 0u);
    }
}

} // namespace
} // namespace gauss
