// The self-test a kernel passes before the solver takes it: fixed cases,
// each decided by one part of the double steps, in every lane of the widest
// vectors and of their tail and in back substitution's chain, against the
// exact path; rows of every length up to two of the widest vectors and a
// tail, each element in its place; and the pivot column and quotient forms.
#include "arith/fused.h"
#include "solver/kernel_registry.h"

namespace gauss::update {

namespace {

struct Case {
    double a;
    Extended q;
    double b;
};

constexpr Extended extendedOf(bool negative, int exponent, std::uint64_t significand) {
    return makeExtended(negative, exponent + ExtendedBias, significand);
}

// Each case is decided by one part of the computation; a kernel that loses
// that part accepts a wrong result there.
constexpr Case SelfTestCases[] = {
    // |a| far below |q b|, the difference on a midpoint after the x87
    // rounding: only the two-sum's error term tells which way it goes.
    {0x1p-54 + 0x1p-70, ExtendedOne, 1.0},
    {-(0x1p-54 + 0x1p-70), ExtendedOne, -1.0},
    {0x1p-54 + 0x1p-70, extendedOf(true, 0, 1ULL << 63), -1.0},
    {0x1p-30 + 0x1p-70, extendedOf(false, 0, 1ULL << 63), 0x1p24},
    // The product's rounding error decides: (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60,
    // and a - q b = -(1 + 2^-29 - 2^-53) is a midpoint that the double
    // rounding of a - p1 alone would miss.
    {0x1p-53 + 0x1p-60, extendedOf(false, 0, (1ULL << 63) | (1ULL << 33)), 1 + 0x1p-30},
    {-(0x1p-53 + 0x1p-60), extendedOf(true, 0, (1ULL << 63) | (1ULL << 33)), 1 + 0x1p-30},
    // The low part of q decides the same way: q = 1 + 2^-29 + 2^-60.
    {0x1p-53 + 0x1p-60, extendedOf(false, 0, (1ULL << 63) | (1ULL << 34) | 8), 1.0},
    {3 + 0x1p-51, extendedOf(false, 1, (1ULL << 63) | 0x7FF), 1.5},
    // The product's error carries the result across a midpoint that
    // RN(a - p1) ties the other way: the result is not s1 (q a double, as in
    // back substitution). a - q b = -(1 - 2^-54 - 2^-60).
    {0x1p-54, extendedOf(false, -1, 0xFFFFFFFC00000000ULL), 1 + 0x1p-30},
    {-0x1p-54, extendedOf(true, -1, 0xFFFFFFFC00000000ULL), 1 + 0x1p-30},
    // Exact cancellation: the exact path's +0, whatever the signs.
    {1.0, ExtendedOne, 1.0},
    {-1.0, ExtendedOne, -1.0},
    {0.0, ExtendedOne, 0.0},
    {-0.0, ExtendedOne, 0.0},
    // Ordinary updates, a zero b, and results near the double range limits.
    {0.75, extendedOf(true, -1, 0xAAAAAAAAAAAAAAABULL), 0.3},
    {5.0, extendedOf(false, -2, 0xC90FDAA22168C235ULL), 0.0},
    {0x1.fffffffffffffp1023, extendedOf(true, -1, 1ULL << 63), 0x1p399},
    {0x1p-1022, extendedOf(false, -300, 0x8000000000000001ULL), 0x1p-399},
    {0x1p-1074, extendedOf(false, -500, 0xFFFFFFFFFFFFFFFFULL), 0x1p-400},
};
} // namespace

bool selfTest(const Kernel& kernel) {
    for (const Case& c : SelfTestCases) {
        double qh, ql;
        if (!splitQuotient(c.q, qh, ql) || !operandInDomain(c.b)) return false;
        ArithFlags flags = 0;
        const double exact = storeDifference(c.a, c.q, c.b, flags);
        const auto agrees = [&](bool accepted, double fast) {
            return !accepted || (flags == 0 && doubleBits(fast) == doubleBits(exact));
        };
        // Back substitution's chain, for the quotients that are doubles:
        // the case after two steps that leave the value as it is (and the
        // value as it was wherever the chain stops short).
        if (ql == 0) {
            const double q[3] = {1.0, -1.0, qh}, b[3] = {0.0, 0.0, c.b};
            double x = c.a;
            const int taken = kernel.chain(x, q, b, 3, 1, IntervalFactor);
            if (taken == 3 ? !agrees(true, x) : doubleBits(x) != doubleBits(c.a)) return false;
            x = c.a;
            const int one = kernel.chain(x, q + 2, b + 2, 1, 1, IntervalFactor);
            if (one == 1 ? !agrees(true, x) : doubleBits(x) != doubleBits(c.a)) return false;
        }
        // A row of the case alone, two of the widest vectors and a tail of
        // one element less than a vector, the right-hand side after it: the
        // case meets every lane of a vector and of a tail of every width
        // (each width divides the widest). Rejected elements stay as they were.
        constexpr int Count = 3 * WidestLanes - 1;
        double a[Count], b[Count], high[Count], low[Count];
        for (int t = 0; t < Count; ++t) {
            a[t] = c.a;
            b[t] = c.b;
        }
        double rhs = c.a;
        if (kernel.split != nullptr) kernel.split(b, Count, high, low);
        const std::uint64_t rejected =
            kernel.row(a, b, high, low, Count, rhs, c.b, qh, ql, IntervalFactor);
        for (int t = 0; t <= Count; ++t) {
            const double result = t == Count ? rhs : a[t];
            const bool accepted = ((rejected >> t) & 1) == 0;
            if (accepted ? !agrees(true, result) : doubleBits(result) != doubleBits(c.a))
                return false;
        }
    }
    // Rows of every length up to two of the widest vectors and a tail, each
    // element and the right-hand side a different one, so that a result in
    // the wrong place, or wrong in one place of one length, is seen. q = 3 +
    // 2^-60 against whole numbers: the low part moves a - q b, some 2^12,
    // by less than 2^-53, far inside half an ulp, so the stored result is
    // the whole number a - 3 b.
    constexpr double Qh = 3, Ql = 0x1p-60;
    for (int count = 1; count <= 3 * WidestLanes - 1; ++count) {
        double a[3 * WidestLanes], b[3 * WidestLanes], high[3 * WidestLanes], low[3 * WidestLanes];
        for (int t = 0; t <= count; ++t) {
            a[t] = 4096 + 17 * t;
            b[t] = 1 + t;
        }
        double rhs = a[count];
        if (kernel.split != nullptr) kernel.split(b, count, high, low);
        const std::uint64_t rejected =
            kernel.row(a, b, high, low, count, rhs, b[count], Qh, Ql, IntervalFactor);
        a[count] = rhs;
        for (int t = 0; t <= count; ++t) {
            const double want = ((rejected >> t) & 1) != 0 ? 4096 + 17 * t : 4096 + 14 * t - 3;
            if (doubleBits(a[t]) != doubleBits(want)) return false;
        }
    }
    // The pivot column's residues, from quotients of the same m and p.
    constexpr double Pivots[][2] = {{7, 13},
                                    {1, 3},
                                    {-5, 9},
                                    {0.1, 0.7},
                                    {3, -0x1.8000000000001p1},
                                    {0x1.fffffffffffffp-1, 0x1.0000000000001p0}};
    for (const auto& mp : Pivots) {
        ArithFlags flags = 0;
        const Extended q = div(ext(mp[0]), ext(mp[1]), flags);
        double qh, ql, out;
        if (flags != 0 || !splitQuotient(q, qh, ql)) return false;
        const double exact = storeDifference(mp[0], q, mp[1], flags);
        const bool accepted = kernel.pivotColumn(mp[0], mp[1], qh, ql, out);
        if (accepted && (flags != 0 || doubleBits(out) != doubleBits(exact))) return false;
        double fastH, fastL;
        if (kernel.quotient(mp[0], mp[1], fastH, fastL) &&
            (doubleBits(fastH) != doubleBits(qh) || doubleBits(fastL) != doubleBits(ql)))
            return false;
        // The three in one call: the pivot column, an element and the
        // right-hand side that must stay as they are (2 - q 0, 1 - q 0).
        if (kernel.reduce == nullptr) continue;
        double a[2] = {mp[0], 2.0}, rhs = 1.0;
        const double b[2] = {mp[1], 0.0};
        double high[2], low[2];
        if (kernel.split != nullptr) kernel.split(b, 2, high, low);
        std::uint64_t rejected = 0;
        if (!kernel.reduce(a, b, high, low, 2, rhs, 0.0, fastH, fastL, rejected)) continue;
        if (doubleBits(fastH) != doubleBits(qh) || doubleBits(fastL) != doubleBits(ql) ||
            ((rejected & 1) == 0 ? doubleBits(a[0]) != doubleBits(exact) : a[0] != mp[0]) ||
            doubleBits(a[1]) != doubleBits(2.0) || doubleBits(rhs) != doubleBits(1.0))
            return false;
    }
    return true;
}

} // namespace gauss::update
