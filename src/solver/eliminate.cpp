// Gaussian elimination with row exchanges, in place. The loop order, the
// exchange rule and the order of operations in every update decide the
// printed residues, so they are kept exactly as they stand here.
#include "arith/extended.h"
#include "arith/fused.h"
#include "solver/linear_system.h"

namespace gauss {

namespace {

inline Extended ext(double x) {
    return extendDouble(x);
}

template <class T> inline void exchange(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
}

} // namespace

void forwardEliminate(LinearSystem& s) {
    const int n = s.n;
    for (int i = 1; i <= n - 1; ++i) {
        for (int j = 1; j <= n - i; ++j) {
            const int r = i + j;
            // Strictly larger magnitude exchanges; ties keep the earlier row.
            // Columns before i are left where they are.
            if (greater(magnitude(ext(s.A(r, i))), magnitude(ext(s.A(i, i))))) {
                for (int k = i; k <= n; ++k)
                    exchange(s.A(r, k), s.A(i, k));
                exchange(s.B(r), s.B(i));
            }
            const double p = s.A(i, i);
            const double m = s.A(r, i);
            if (isZero(ext(p))) continue; // then m is zero too, or it would have been exchanged up
            // The quotient stays in extended; it is the same value for every k.
            const Extended q = div(ext(m), ext(p));
            // Each update is store(x - q * y): product, difference, store.
            s.B(r) = storeDifference(s.B(r), q, s.B(i));
            for (int k = i; k <= n; ++k)
                s.A(r, k) = storeDifference(s.A(r, k), q, s.A(i, k));
        }
    }
}

} // namespace gauss
