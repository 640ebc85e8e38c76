/*
 * Solves a copy of the system by elimination with row swaps, then by back substitution, rounding
 * after each operation. Values live as doubles between steps and become exact fractions inside
 * update and quotient; only the multiplier q keeps its 64 bits across a row. Zero pivots are
 * counted on the way back up, and the residuals of their rows decide the verdict.
 */
#include "support/exact_solver.h"

#include <optional>

#include "support/exact.h"

namespace gauss::testing {

namespace {

constexpr int ExtendedBits = 64;
constexpr int DoubleBits = 53;

struct Reference {
    ExactOutcome& out;

    // The store: the extended result rounded to a double.
    double store(const Binary& extended, const char* what) {
        const std::optional<double> v = exactDouble(rounded(extended, DoubleBits));
        if (!v) {
            // Only the first value out of range is named. The run goes on with 0 in its place, so
            // the other results mean nothing once this is set.
            if (out.outOfRange.empty()) out.outOfRange = what;
            return 0;
        }
        return *v;
    }
    // store(x - q * y), the product and the difference each rounded to extended.
    double update(double x, const Binary& q, double y, const char* what) {
        const Binary p = rounded(product(q, exactOf(y)), ExtendedBits);
        return store(rounded(difference(exactOf(x), p), ExtendedBits), what);
    }
};

bool isZeroValue(double v) {
    return exactOf(v).magnitude.isZero();
}

bool greaterMagnitude(double a, double b) {
    const Binary x = exactOf(a), y = exactOf(b);
    const Binary d =
        difference(Binary{false, x.magnitude, x.exponent}, Binary{false, y.magnitude, y.exponent});
    return !d.negative && !d.magnitude.isZero();
}

} // namespace

ExactOutcome solveExactly(const Rows& a, const Values& b) {
    ExactOutcome out;
    Reference ref{out};
    Rows A = a;
    Values B = b;
    const int n = static_cast<int>(a.size());
    auto at = [&A](int i, int j) -> double& {
        return A[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    };
    auto bt = [&B](int i) -> double& { return B[static_cast<std::size_t>(i - 1)]; };

    for (int i = 1; i < n; ++i) {
        for (int r = i + 1; r <= n; ++r) {
            // The swap is tried at each row, not after a search of the whole column, so the pivot
            // row can change between eliminations. Equal magnitudes do not swap.
            if (greaterMagnitude(at(r, i), at(i, i))) {
                for (int k = i; k <= n; ++k)
                    std::swap(at(r, k), at(i, k));
                std::swap(bt(r), bt(i));
            }
            const double p = at(i, i), m = at(r, i);
            // After the swap test m is no larger than p in magnitude, so a zero pivot means m is
            // zero too and the row needs no elimination.
            if (isZeroValue(p)) continue;
            const Binary q = quotient(exactOf(m), exactOf(p), ExtendedBits);
            bt(r) = ref.update(bt(r), q, bt(i), "B in elimination");
            for (int k = i; k <= n; ++k)
                at(r, k) = ref.update(at(r, k), q, at(i, k), "A in elimination");
        }
    }
    out.reducedA = A;
    out.reducedB = B;

    Values X(static_cast<std::size_t>(n), 0.0);
    auto xt = [&X](int i) -> double& { return X[static_cast<std::size_t>(i - 1)]; };
    bool anyInconsistent = false;
    for (int i = n; i >= 1; --i) {
        if (!isZeroValue(at(i, i))) {
            xt(i) = bt(i);
            for (int c = n; c > i; --c)
                xt(i) = ref.update(xt(i), exactOf(xt(c)), at(i, c), "X in back substitution");
            xt(i) = ref.store(quotient(exactOf(xt(i)), exactOf(at(i, i)), ExtendedBits),
                              "X[i] / A[i][i]");
            continue;
        }
        ++out.zeroPivots;
        double residual = bt(i);
        // Unknowns left of i are still zero here, so only those already solved count. For x + y =
        // 1 and x + y = 2 the second row reduces to 0 = 1, and the residual 1 makes the system
        // inconsistent.
        for (int c = 1; c <= n; ++c)
            residual = ref.update(residual, exactOf(at(i, c)), xt(c), "the residual");
        if (!isZeroValue(residual)) anyInconsistent = true;
    }
    if (out.zeroPivots != 0) out.verdict = anyInconsistent ? Inconsistent : Indeterminate;
    out.x = X;
    return out;
}

} // namespace gauss::testing
