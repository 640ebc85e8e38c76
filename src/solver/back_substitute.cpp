// Back substitution from the last row up, and the verdict for rows whose
// diagonal entry is exactly zero.
#include "arith/extended.h"
#include "solver/kernel_registry.h"
#include "solver/linear_system.h"
#include "solver/row_update.h"

namespace gauss {

void update::backSubstituteWith(LinearSystem& s, const Kernel* kernel) {
    const int n = s.n;
    // What it fills, reset first, so that a store it has filled before gives
    // what a fresh one gives: a zero-pivot row's residual reads X[c] as zero
    // for every c not yet solved.
    s.zeroPivotCount = 0;
    s.verdict = VerdictNone;
    for (int i = 1; i <= n; ++i)
        s.X(i) = 0.0;
    for (int i = n; i >= 1; --i) {
        if (!isZero(ext(s.A(i, i)))) {
            // The running value, rounded to double at each step: X[c] times
            // A[i][c] for c from n down to i + 1.
            double x = s.B(i);
            if (i < n) updateChain(kernel, x, &s.X(n), &s.A(i, n), n - i, -1);
            s.X(i) = storeQuotient(kernel, x, s.A(i, i));
            continue;
        }
        // A zero-pivot row: its residual against the entries found so far.
        // X[c] is still zero for c <= i and for zero-pivot rows below.
        ++s.zeroPivotCount;
        double r = s.B(i);
        updateChain(kernel, r, &s.A(i, 1), &s.X(1), n, 1);
        // One row that cannot be satisfied makes the whole system inconsistent.
        if (!isZero(ext(r)))
            s.verdict = Inconsistent;
        else if (s.verdict == VerdictNone)
            s.verdict = Indeterminate;
    }
}

void backSubstitute(LinearSystem& system) {
    update::backSubstituteWith(system, update::activeKernel());
}

} // namespace gauss
