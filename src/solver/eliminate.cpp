// Gaussian elimination with row exchanges, in place. The loop order, the
// exchange rule and the order of operations in every update decide the
// printed residues, so they are kept exactly as they stand here.
#include "arith/extended.h"
#include "arith/wide.h"
#include "solver/kernel_registry.h"
#include "solver/linear_system.h"
#include "solver/row_update.h"

namespace gauss {

namespace {

template <class T> inline void exchange(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
}

} // namespace

void update::forwardEliminateWith(LinearSystem& s, const Kernel* kernel, RowObserver observe,
                                  void* context) {
    const int n = s.n;
    PivotRow pivot;
    for (int i = 1; i <= n - 1; ++i) {
        pivot.known = false;
        for (int j = 1; j <= n - i; ++j) {
            const int r = i + j;
            // Strictly larger magnitude exchanges; ties keep the earlier row.
            // Columns before i are left where they are.
            // (The store holds no NaN, so the magnitudes order as their bits.)
            if ((doubleBits(s.A(r, i)) << 1) > (doubleBits(s.A(i, i)) << 1)) {
                for (int k = i; k <= n; ++k)
                    exchange(s.A(r, k), s.A(i, k));
                exchange(s.B(r), s.B(i));
                pivot.known = false;
            }
            const double p = s.A(i, i);
            if ((doubleBits(p) << 1) == 0)
                continue; // then m is zero too, or it would have been exchanged up
            // Each update is store(x - (m / p) * y): quotient, product,
            // difference, store; B[r] first, then A[r][i..n]. The row starts
            // at the copies m and p.
            const RowOutcome outcome =
                reduceRow(kernel, pivot, s.B(r), s.B(i), &s.A(r, i), &s.A(i, i), n - i + 1);
            if (observe != nullptr) observe(context, s, i, r, outcome);
            if (outcome.flags != 0) [[unlikely]]
                raiseArithmeticFault(outcome.flags);
        }
    }
}

void forwardEliminate(LinearSystem& system) {
    update::forwardEliminateWith(system, update::activeKernel(), nullptr, nullptr);
}

} // namespace gauss
