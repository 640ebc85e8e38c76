// The constants of the double path's proof (update_bound.md), each written
// once and named as the proof names it. The proof's scripts (proof/*.g)
// state the same values; a test reads both and fails when they differ.
#pragma once

namespace gauss::update {

// The domain: q split as qh + ql with 2^-QuotientLimit <= |q| <
// 2^QuotientLimit, and every b zero or 2^-OperandLimit <= |b| <
// 2^OperandLimit, so that every product of the steps stays far from
// underflow and overflow.
inline constexpr int QuotientLimit = 500;
inline constexpr int OperandLimit = 400;

// K: the interval's half-width per unit of max(|p1|, ProductFloor) + |s1|,
// 2^-64 (1 + 2^-38): the extended rounding's error bound with the margin
// the double steps need.
inline constexpr double IntervalFactor = 0x1.0000000004p-64;
// The floor under |p1| in sigma: keeps the interval's width positive where
// b = 0 and its ends clear of underflow.
inline constexpr double ProductFloor = 0x1p-900;

// Veltkamp's factor 2^27 + 1: splits a double into halves of at most 26
// significant bits (no overflow below 2^996).
inline constexpr double VeltkampFactor = 0x1p27 + 1;

// Shift: (x + Shift) - Shift is x rounded to a whole number, ties to even,
// for |x| < 2^51.
inline constexpr double Shift = 0x1.8p52;
// Clear: a scaled residue or quotient part x is taken only when |x - k| <
// Clear, k the whole number nearest it; its error (below 2^-40) then
// cannot move it across a half-way point.
inline constexpr double Clear = 0.5 - 0x1p-30;
// The quotient's low part k G is taken only for |k| < QuotientLowLimit,
// which keeps it below half an ulp of qd.
inline constexpr double QuotientLowLimit = 0x1p10;

} // namespace gauss::update
