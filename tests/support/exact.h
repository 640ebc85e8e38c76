// Exact arithmetic for checking the program's: natural numbers of any size,
// and signed binary fractions (a natural times a power of two) with the one
// rounding rule of the arithmetic, to nearest with ties to even, at a chosen
// significand width. Slow and simple on purpose: every value is exact until
// a rounding is asked for, so a result computed here does not share a
// shortcut with the code it checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arith/extended.h"

namespace gauss::testing {

// A natural number in 32-bit limbs, least significant first, with no leading
// zero limb (zero has none).
struct Natural {
    std::vector<std::uint32_t> limbs;

    static Natural of(std::uint64_t v);
    static Natural powerOfTen(int k);

    bool isZero() const { return limbs.empty(); }
    int bitLength() const;
    bool bit(int i) const;
    bool anyBitBelow(int i) const;
    Natural shiftedRight(int count) const;
    Natural shiftedLeft(int count) const;
    std::uint64_t low64() const;
};

int compare(const Natural& a, const Natural& b);
Natural operator+(const Natural& a, const Natural& b);
Natural operator-(const Natural& a, const Natural& b); // requires a >= b
Natural operator*(const Natural& a, const Natural& b);
// Quotient and remainder of a / b (b non-zero).
struct Division {
    Natural quotient, remainder;
};
Division divide(const Natural& a, const Natural& b);

// sign * magnitude * 2^exponent, the sign kept for zeros too.
struct Binary {
    bool negative = false;
    Natural magnitude;
    int exponent = 0;
};

Binary exactOf(double v); // v finite
Binary negated(Binary x);
Binary product(const Binary& a, const Binary& b);
// a - b, zero signed as the arithmetic signs it: -0 only for -0 - +0.
Binary difference(const Binary& a, const Binary& b);
// a / b rounded to `bits` significant bits, nearest and ties to even (b non-zero).
Binary quotient(const Binary& a, const Binary& b, int bits);
// x rounded to `bits` significant bits, nearest and ties to even. The
// exponent range is not applied here: see the conversions below.
Binary rounded(const Binary& x, int bits);

// x as a double, if it is one exactly and normal (or zero); nothing where
// the format's range would take part.
std::optional<double> exactDouble(const Binary& x);

// The extended real nearest to n, ties to even (n non-zero, within range).
Extended nearestExtended(const Natural& n);

} // namespace gauss::testing
