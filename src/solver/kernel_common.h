// What the double kernels share: constants and the last step of the pivot
// column's entry. Included only by the kernel files, which are built with
// contraction off (update_bound.md has the proofs).
#pragma once

#include <cstdint>

#include "arith/wide.h"

namespace gauss::update {

inline constexpr double ProductFloor = 0x1p-900;
inline constexpr double Infinity = __builtin_inf();

// The pivot column's entry m - q p, with q = RN64(m / p) the quotient of the
// same m and p, from the exact parts of the residue R = m - q p:
// R = s - e1 - g - ge, where s = m - p1 exactly. The extended product t
// rounds m - R to the 64-bit grid G of m's binade, and m - t is then the
// multiple of G nearest R, ties to even; it is proven wherever the rounded
// sum is clear of a half-way point and m is not a power of two (where the
// grid below m is finer).
inline bool pivotResidue(double m, double s, double e1, double g, double ge, double& out) {
    const std::uint64_t bits = doubleBits(m);
    const std::uint64_t exponent = (bits >> 52) & 0x7FF;
    if ((bits & ((1ULL << 52) - 1)) == 0 || exponent < 63 + 1 || exponent > 2046 - 63) return false;
    const double grid = bitsDouble((exponent - 63) << 52);
    const double scale = bitsDouble((1023 + 1023 + 63 - exponent) << 52); // 1 / grid
    const double residue = ((s - e1) - g) - ge;                           // error below 2^-39 grid
    const double x = residue * scale;
    constexpr double Shift = 0x1.8p52; // rounds |x| < 2^51 to a whole number
    const double k = (x + Shift) - Shift;
    const double d = x - k;
    constexpr double Clear = 0.5 - 0x1p-30;
    if (!(d < Clear && d > -Clear)) return false;
    out = k * grid;
    return true;
}

// q = RN64(m / p), split as the solver's update takes it (qh = q rounded to
// a double, ql = q - qh), from qd = RN(m / p) and y, the remainder r = m -
// qd p (exact) times 1 / p, rounded: m / p = qd + r / p, and with qd not a
// power of two, qd + r / p stays in qd's binade, so q is qd plus the multiple
// kG of that binade's 64-bit grid G nearest r / p. Proven where y / G is
// clear of a half-way point (its error is below 2^-41) and 2^-500 <= |qd| <
// 2^500; |k| < 2^10 keeps kG below half an ulp of qd, so qh = qd and ql = kG.
inline bool quotientFromParts(double qd, double y, double& qh, double& ql) {
    const std::uint64_t bits = doubleBits(qd);
    const std::uint64_t exponent = (bits >> 52) & 0x7FF;
    const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
    if (fraction == 0 || exponent < 1023 - 500 || exponent >= 1023 + 500) return false;
    const double x = y * bitsDouble((1023 + 1023 + 63 - exponent) << 52); // y / G, exactly
    constexpr double Shift = 0x1.8p52;
    const double k = (x + Shift) - Shift;
    const double d = x - k;
    constexpr double Clear = 0.5 - 0x1p-30;
    if (!(d < Clear && d > -Clear && k < 1024 && k > -1024)) return false;
    qh = qd;
    ql = k * bitsDouble((exponent - 63) << 52); // exact: k has at most 10 bits
    return true;
}

} // namespace gauss::update
