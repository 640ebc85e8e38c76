// A row update of forward elimination: the double kernel where the pivot
// row and the quotient are in its domain, the exact path for the elements it
// leaves, in the exact path's own order.
#include "solver/row_update.h"

#include <bit>

#include "arith/fused.h"

namespace gauss::update {

RowOutcome reduceRow(const Kernel* kernel, PivotRow& pivot, double& bR, double bI, double* aR,
                     const double* aI, int count) {
    RowOutcome outcome{0, 0, 0};
    const double m = aR[0], p = aI[0];
    if (kernel != nullptr && !pivot.known) {
        pivot.known = true;
        bool inDomain = true;
        for (int k = 0; k < count; ++k)
            inDomain &= operandInDomain(aI[k]);
        pivot.inDomain = inDomain;
        if (pivot.inDomain && kernel->split != nullptr)
            kernel->split(aI, count, pivot.high, pivot.low);
    }
    // The quotient stays in extended; it is the same value for every k. The
    // kernel gives it as qh + ql where it can, the extended division (which
    // raises its own fault) otherwise.
    Extended q = ExtendedZero;
    double qh, ql;
    bool haveQ = false;
    bool fast = kernel != nullptr && pivot.inDomain && kernel->quotient(m, p, qh, ql);
    if (!fast) {
        q = div(ext(m), ext(p));
        haveQ = true;
        fast = kernel != nullptr && pivot.inDomain && splitQuotient(q, qh, ql);
    }
    // The elements for the exact path: bit k for aR[k], bit count for bR.
    std::uint64_t exact = (2ULL << count) - 1;
    if (fast) {
        // A right-hand side outside the domain goes in as a neutral element
        // and stays for the exact path.
        const bool rhsInDomain = operandInDomain(bI);
        double rhsA = rhsInDomain ? bR : 1.0;
        exact = kernel->row(aR, aI, pivot.high, pivot.low, count, rhsA, rhsInDomain ? bI : 0.0, qh,
                            ql, IntervalFactor);
        if (!rhsInDomain)
            exact |= 1ULL << count;
        else if (((exact >> count) & 1) == 0)
            bR = rhsA;
        // aR[0] is the pivot column's entry, m against p.
        double residue;
        if ((exact & 1) != 0 && kernel->pivotColumn(m, p, qh, ql, residue)) {
            aR[0] = residue;
            exact &= ~1ULL;
        }
        if (exact == 0) return outcome;
        // qh + ql is q, exactly representable: the sum is exact.
        if (!haveQ) q = add(ext(qh), ext(ql));
    }
    outcome.exactElements = std::popcount(exact);
    // The exact path's order: the right-hand side, then the row from left to
    // right. Accepted elements never fault, so the first fault is the exact
    // path's.
    if ((exact >> count) & 1) {
        bR = storeDifference(bR, q, bI, outcome.flags);
        if (outcome.flags != 0) {
            outcome.element = -1;
            return outcome;
        }
        exact &= ~(1ULL << count);
    }
    for (; exact != 0; exact &= exact - 1) {
        const int k = std::countr_zero(exact);
        aR[k] = storeDifference(aR[k], q, aI[k], outcome.flags);
        if (outcome.flags != 0) {
            outcome.element = k;
            return outcome;
        }
    }
    return outcome;
}

} // namespace gauss::update
