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
        // A right-hand side outside the domain goes in as a neutral element
        // and stays for the exact path (it changes only with the pivot row).
        pivot.rhsInDomain = operandInDomain(bI);
        if (pivot.inDomain && kernel->split != nullptr)
            kernel->split(aI, count, pivot.high, pivot.low);
    }
    // The elements for the exact path: bit k for aR[k], bit count for bR.
    std::uint64_t exact = (2ULL << count) - 1;
    // The quotient stays in extended; it is the same value for every k.
    Extended q = ExtendedZero;
    bool haveQ = false;
    if (kernel != nullptr && pivot.inDomain) {
        double rhsA = pivot.rhsInDomain ? bR : 1.0;
        const double rhsB = pivot.rhsInDomain ? bI : 0.0;
        // The kernel's own quotient and the whole row in one call where the
        // quotient is proven; else the extended division (which raises its
        // own fault), split for the row and the pivot column.
        double qh, ql;
        bool fast = kernel->reduce != nullptr &&
                    kernel->reduce(aR, aI, pivot.high, pivot.low, count, rhsA, rhsB, qh, ql, exact);
        if (!fast) {
            q = div(ext(m), ext(p));
            haveQ = true;
            fast = splitQuotient(q, qh, ql);
            if (fast) {
                exact = kernel->row(aR, aI, pivot.high, pivot.low, count, rhsA, rhsB, qh, ql,
                                    IntervalFactor);
                // aR[0] is the pivot column's entry, m against p.
                double residue;
                if ((exact & 1) != 0 && kernel->pivotColumn(m, p, qh, ql, residue)) {
                    aR[0] = residue;
                    exact &= ~1ULL;
                }
            }
        }
        if (fast) {
            if (!pivot.rhsInDomain)
                exact |= 1ULL << count;
            else if (((exact >> count) & 1) == 0)
                bR = rhsA;
            if (exact == 0) return outcome;
            // qh + ql is q, exactly representable: the sum is exact.
            if (!haveQ) {
                q = add(ext(qh), ext(ql));
                haveQ = true;
            }
        }
    }
    if (!haveQ) q = div(ext(m), ext(p));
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
