// The one store of a run and the two numeric phases that work on it.
#pragma once

#include <cassert>
#include <cstdint>

namespace gauss {

inline constexpr int MaxOrder = 50;

// Entries counted from 1, as the dialogue counts them; stored row by row.
struct Matrix {
    double cell[MaxOrder * MaxOrder];
    double& operator()(int i, int j) {
        assert(i >= 1 && i <= MaxOrder && j >= 1 && j <= MaxOrder);
        return cell[(i - 1) * MaxOrder + (j - 1)];
    }
    double operator()(int i, int j) const {
        assert(i >= 1 && i <= MaxOrder && j >= 1 && j <= MaxOrder);
        return cell[(i - 1) * MaxOrder + (j - 1)];
    }
};

struct Vector {
    double cell[MaxOrder];
    double& operator()(int i) {
        assert(i >= 1 && i <= MaxOrder);
        return cell[i - 1];
    }
    double operator()(int i) const {
        assert(i >= 1 && i <= MaxOrder);
        return cell[i - 1];
    }
};

enum Verdict : std::int32_t { VerdictNone = 0, Indeterminate = 1, Inconsistent = 2 };

struct LinearSystem {
    std::int32_t n;
    std::int32_t zeroPivotCount;
    std::int32_t verdict;
    Matrix A;
    Vector B;
    Vector X;
};

// The run's store: static, all zero at start, never cleared.
extern LinearSystem linearSystem;

// Reduces A and B in place to upper-triangular form (1 <= n <= MaxOrder).
void forwardEliminate(LinearSystem& system);

// Solves the reduced system from the last row up into X, counting the rows
// with a zero diagonal entry and setting verdict when there are any. It
// resets X[1..n], zeroPivotCount and verdict first: it needs no fresh store.
void backSubstitute(LinearSystem& system);

} // namespace gauss
