// The solver's update store(a - q * b) on two paths: the exact integer path
// of the arithmetic, and a hardware double path that is taken only where its
// result is proven to be the exact path's (error bound in update_bound.md).
// The double path computes an interval around the extended result and
// accepts an element only when both ends store to the same double; every
// other element takes the exact path, in the order the solver gives.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "arith/binary64.h"
#include "arith/extended.h"
#include "arith/fused.h"
#include "arith/wide.h"
#include "solver/float_environment.h"
#include "solver/linear_system.h"
#include "solver/update_bound.h"

// The double path is built only where the compiler keeps double arithmetic
// as written: no fast-math or any of its parts, no excess precision, binary64
// doubles. Contraction is turned off by the build for the kernel files.
#if defined(__GNUC__) && !defined(__FAST_MATH__) &&                                                \
    !(defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__) && !defined(__ASSOCIATIVE_MATH__) &&  \
    !defined(__RECIPROCAL_MATH__) && !defined(__NO_SIGNED_ZEROS__) && defined(FLT_EVAL_METHOD) &&  \
    FLT_EVAL_METHOD == 0 && DBL_MANT_DIG == 53 && FLT_RADIX == 2
#define GAUSS_DOUBLE_ARITHMETIC_AS_WRITTEN 1
#else
#define GAUSS_DOUBLE_ARITHMETIC_AS_WRITTEN 0
#endif
// Every target where it holds builds the double path: the scalar kernel,
// and the vector ones its architecture has (kernel_registry.h).
#define GAUSS_DOUBLE_KERNELS GAUSS_DOUBLE_ARITHMETIC_AS_WRITTEN

namespace gauss {

inline Extended ext(double x) {
    return extendDouble(x);
}

namespace update {

// One hardware form of the update. Accepted elements are written; rejected
// ones are left as they were for the exact path.
struct Kernel {
    const char* name;
    // a[k] <- store(a[k] - q b[k]) for k < count (count < 64), and the same
    // for the right-hand side rhsA against rhsB, where the result is proven;
    // returns the mask of the elements left untouched, bit count for the
    // right-hand side. high and low are b's halves from split (unused when
    // split is null).
    std::uint64_t (*row)(double* a, const double* b, const double* high, const double* low,
                         int count, double& rhsA, double rhsB, double qh, double ql, double factor);
    // The pivot row's halves, for kernels that multiply without a fused
    // multiply-add; null otherwise.
    void (*split)(const double* b, int count, double* high, double* low);
    // The pivot column's entry store(m - q p), for q = RN64(m / p) from the
    // same m and p (what the row kernel rejects: it cancels to a residue).
    bool (*pivotColumn)(double m, double p, double qh, double ql, double& out);
    // q = RN64(m / p) for p in the domain, where it is proven: split as
    // splitQuotient splits it.
    bool (*quotient)(double m, double p, double& qh, double& ql);
    // The chain of back substitution: x <- store(x - q[k step] b[k step]) for
    // k = 0, 1, ... with double q, while each element is in the domain and
    // proven; returns how many it took, x holding the value after them.
    int (*chain)(double& x, const double* q, const double* b, int count, std::ptrdiff_t step,
                 double factor);
    // The whole row update in one call where the kernel's quotient of m =
    // a[0] and p = b[0] is proven: quotient, then a[1..count - 1] and the
    // right-hand side as row takes them, then a[0] as pivotColumn takes it;
    // rejected is row's mask for all count elements. False, with nothing
    // written: the quotient is not proven. Null: the separate forms.
    bool (*reduce)(double* a, const double* b, const double* high, const double* low, int count,
                   double& rhsA, double rhsB, double& qh, double& ql,
                   std::uint64_t& rejected) = nullptr;
};

// The operand domain of the proof (update_bound.h): q split as qh + ql
// (qh = q rounded to a double, ql the exact rest) with 2^-QuotientLimit <=
// |q| < 2^QuotientLimit; b zero or 2^-OperandLimit <= |b| < 2^OperandLimit.
bool splitQuotient(Extended q, double& qh, double& ql);
inline bool quotientInDomain(double q) {
    const std::uint32_t e = binary64::exponentField(doubleBits(q));
    return e - (binary64::Bias - QuotientLimit) < 2u * QuotientLimit;
}
inline bool operandInDomain(double b) {
    const std::uint64_t bits = doubleBits(b);
    const std::uint32_t e = binary64::exponentField(bits);
    return (bits << 1) == 0 || e - (binary64::Bias - OperandLimit) < 2u * OperandLimit;
}

// x <- store(x - q[k step] b[k step]) for k = 0 .. count - 1 with double q
// (back substitution), in that order, faulting as the exact path faults:
// the kernel's chain as far as it goes, each element it stops at on the
// exact path, then the chain again.
inline void updateChain(const Kernel* kernel, double& x, const double* q, const double* b,
                        int count, std::ptrdiff_t step) {
    for (int k = 0; k < count; ++k) {
        if (kernel != nullptr) {
            k += kernel->chain(x, q + k * step, b + k * step, count - k, step, IntervalFactor);
            if (k == count) return;
        }
        x = storeDifference(x, ext(q[k * step]), b[k * step]);
    }
}

// store(x / p) for a non-zero p, faulting as the exact path faults: where
// p is in the domain and the kernel's quotient is proven, qh, which is the
// extended quotient rounded to a double (update_bound.md); the extended
// division otherwise.
inline double storeQuotient(const Kernel* kernel, double x, double p) {
    double qh, ql;
    if (kernel != nullptr && operandInDomain(p) && kernel->quotient(x, p, qh, ql)) return qh;
    return storeDouble(div(ext(x), ext(p)));
}

// The pivot row as the row updates of a pass use it: whether it lies in the
// domain, and its halves when the kernel needs them.
struct PivotRow {
    bool known;
    bool inDomain;
    bool rhsInDomain;
    double high[MaxOrder];
    double low[MaxOrder];
};

// What one row update did: the fault that stopped it (flags 0 when none) and
// where (-1 for the right-hand side, else the offset in the row), and how
// many of its count + 1 elements took the exact path.
struct RowOutcome {
    ArithFlags flags;
    int element;
    int exactElements;
};

// With q = m / p for m = aR[0] and p = aI[0] (p non-zero): bR <- store(bR -
// q bI), then aR[k] <- store(aR[k] - q aI[k]) for k < count, the rejected
// elements on the exact path in that order. A fault of the division itself
// is raised here.
RowOutcome reduceRow(const Kernel* kernel, PivotRow& pivot, double& bR, double bI, double* aR,
                     const double* aI, int count);

// Forward elimination with the given kernel (null: the exact path only),
// calling observe after every row update, a faulting one included, before
// the fault is raised.
using RowObserver = void (*)(void* context, const LinearSystem& system, int i, int r,
                             const RowOutcome& outcome);
void forwardEliminateWith(LinearSystem& system, const Kernel* kernel, RowObserver observe,
                          void* context);
void backSubstituteWith(LinearSystem& system, const Kernel* kernel);

} // namespace update
} // namespace gauss
