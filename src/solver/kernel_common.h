// What the double kernels share: constants and the last step of the pivot
// column's entry. Included only by the kernel files, which are built with
// contraction off (update_bound.md has the proofs).
#pragma once

#include <cstdint>

#include "arith/extended.h"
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

// q = RN64(m / p) from qd = RN(m / p) and y, the correction r / p (r = m -
// qd p, exact) rounded once: m / p = qd + r / p, and with qd not a power of
// two, qd + r / p stays in qd's binade, so q is qd plus the multiple of that
// binade's 64-bit grid nearest r / p. Proven where y is clear of a half-way
// point (its error is below 2^-42 grid) and 2^-500 <= |qd| < 2^500.
inline bool quotientFromParts(double qd, double y, Extended& q) {
    const std::uint64_t bits = doubleBits(qd);
    const std::uint64_t exponent = (bits >> 52) & 0x7FF;
    const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
    if (fraction == 0 || exponent < 1023 - 500 || exponent >= 1023 + 500) return false;
    const double x = y * bitsDouble((1023 + 1023 + 63 - exponent) << 52); // y / grid, exactly
    constexpr double Shift = 0x1.8p52;
    const double k = (x + Shift) - Shift;
    const double d = x - k;
    constexpr double Clear = 0.5 - 0x1p-30;
    if (!(d < Clear && d > -Clear)) return false;
    const bool negative = (bits >> 63) != 0;
    const std::int64_t step =
        negative ? -static_cast<std::int64_t>(k) : static_cast<std::int64_t>(k);
    const std::uint64_t significand =
        ((fraction | (1ULL << 52)) << 11) + static_cast<std::uint64_t>(step);
    q = makeExtended(negative, static_cast<int>(exponent) - 1023 + ExtendedBias, significand);
    return true;
}

} // namespace gauss::update
