// Small systems whose reduced form, residues included, solution and verdict
// are known exactly; the solver's unit tests and the whole-run tests both go
// through them. Each value was worked out apart from the solver: the finite
// systems are checked against the exact reference (exact_solver.h) by a test
// of their own, and the infinite one by hand. x holds every entry of X, zero
// for a zero-pivot row, although a run prints X only when there is none.
#pragma once

#include <limits>
#include <vector>

#include "solver/linear_system.h"
#include "support/systems.h"

namespace gauss::testing {

struct KnownSystem {
    const char* name;
    Rows a;
    Values b;
    Rows reducedA;
    Values reducedB;
    Values x;
    int zeroPivots;
    Verdict verdict;
};

inline const std::vector<KnownSystem>& knownSystems() {
    constexpr double Inf = std::numeric_limits<double>::infinity();
    static const std::vector<KnownSystem> systems = {

        {"order 1", {{4}}, {2}, {{4}}, {2}, {0.5}, 0, VerdictNone},
        {"order 1 zero, consistent", {{0}}, {0}, {{0}}, {0}, {0}, 1, Indeterminate},
        {"order 1 zero, inconsistent", {{0}}, {3}, {{0}}, {3}, {0}, 1, Inconsistent},
        {"order 1, -0 is a zero pivot", {{-0.0}}, {3}, {{-0.0}}, {3}, {0}, 1, Inconsistent},
        {"two exchanges in column 1",
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}},
         {6, 15, 25},
         {{7, 8, 10}, {0, 0.75, 1.5}, {0, 0, -0.5714285714285714}},
         {25, 2.25, -0.5714285714285714},
         {1, 1, 1},
         0,
         VerdictNone},
        {"no exchange, residue below the diagonal",
         {{13, 1}, {7, 1}},
         {14, 8},
         {{13, 1}, {-0x1p-61, 0.46153846153846156}},
         {14, 0.46153846153846156},
         {1, 1},
         0,
         VerdictNone},
        {"exchange in columns 2 and 3 only",
         {{13, 1, 1}, {5, 9, 8}, {7, 14, 9}},
         {15, 22, 30},
         {{13, 1, 1},
          {0, 13.461538461538462, 8.461538461538462},
          {-0x1p-61, 0, 2.1999999999999997}},
         {15, 21.923076923076923, 2.1999999999999997},
         {1, 1, 1},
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
        // A pivot of -0 with only zeros below it is skipped as +0 is: no
        // division by -0 (0 / -0 would be an invalid operation), and row 1
        // decides the verdict: r = 1 - (-0 * 0) - (1 * 1) = 0.
        {"-0 pivot over a zero column",
         {{-0.0, 1}, {0, 1}},
         {1, 1},
         {{-0.0, 1}, {0, 1}},
         {1, 1},
         {0, 1},
         1,
         Indeterminate},
        {"ties do not exchange",
         {{1, 0, 0}, {3, 1, 0}, {-3, 0, 1}},
         {0, 0, 0},
         {{3, 1, 0}, {0, 1, 1}, {0, 0, 0.3333333333333333}},
         {0, 0, 0},
         {0, 0, 0},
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
        {"dependent rows, inconsistent",
         {{1, 1}, {2, 2}},
         {2, 5},
         {{2, 2}, {0, 0}},
         {5, -0.5},
         {2.5, 0},
         1,
         Inconsistent},
        {"residue in B makes an exactly solvable system inconsistent",
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
         {6, 15, 24},
         {{7, 8, 9}, {0, 0.75, 1.5}, {0, 0, 0}},
         {24, 2.25, 3 * 0x1p-54},
         {0, 3, 0},
         1,
         Inconsistent},
        {"singular in exact arithmetic, regular after rounding",
         {{9, 3, 5}, {1, 4, 1}, {22, 22, 14}},
         {17, 6, 58},
         {{22, 22, 14}, {0, -6, -0.7272727272727273}, {0, 0, -11 * 0x1p-59}},
         {58, -6.7272727272727275, -0x1.b28p-52},
         {-8.659090909090908, -1.2727272727272727, 19.75},
         0,
         VerdictNone},
        {"infinite coefficient of order 1", {{Inf}}, {1}, {{Inf}}, {1}, {0}, 0, VerdictNone},
        // Several zero-pivot rows: any row with a non-zero residual decides.
        {"two zero rows, the upper one consistent",
         {{0, 0}, {0, 0}},
         {0, 1},
         {{0, 0}, {0, 0}},
         {0, 1},
         {0, 0},
         2,
         Inconsistent},
        {"two zero rows, the lower one consistent",
         {{0, 0}, {0, 0}},
         {1, 0},
         {{0, 0}, {0, 0}},
         {1, 0},
         {0, 0},
         2,
         Inconsistent},
        {"two zero rows, both consistent",
         {{0, 0}, {0, 0}},
         {0, 0},
         {{0, 0}, {0, 0}},
         {0, 0},
         {0, 0},
         2,
         Indeterminate},
        {"three zero rows, the middle one inconsistent",
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {0, 5, 0},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {0, 5, 0},
         {0, 0, 0},
         3,
         Inconsistent},
        {"three zero rows, all consistent",
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {0, -0.0, 0},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {0, -0.0, 0},
         {0, 0, 0},
         3,
         Indeterminate},
    };
    return systems;
}

} // namespace gauss::testing
