// The program's extended real: the 80-bit format (sign, 15-bit exponent with
// bias 16383, 64-bit significand with an explicit leading bit), computed in
// plain integer C++ so that every target gives the same bits.
//
// Every operation comes in two forms:
//   - with an ArithFlags& argument: the result and the fault bits it raised,
//     nothing else happens (for tests and for code that decides itself);
//   - without it: a fault ends the run through raiseArithmeticFault, which
//     records where the operation stood in the caller's code.
#pragma once

#include <bit>
#include <cstdint>

#include "arith/binary64.h"
#include "arith/fault.h"

namespace gauss {

// Treat as opaque outside the arithmetic; build values with the functions.
struct Extended {
    std::uint64_t significand;  // explicit leading bit in bit 63 for normal values
    std::uint16_t signExponent; // bit 15 sign, bits 0..14 biased exponent
};

inline constexpr int ExtendedBias = 16383;
inline constexpr int ExtendedMaxExponent = 0x7FFF; // infinities and NaNs

// Fault bits, numbered as the x87 status word numbers them.
using ArithFlags = unsigned;
inline constexpr ArithFlags FlagInvalid = 0x01;
inline constexpr ArithFlags FlagZeroDivide = 0x04;
inline constexpr ArithFlags FlagOverflow = 0x08;

constexpr Extended makeExtended(bool negative, int biasedExponent, std::uint64_t significand) {
    return Extended{significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) |
                                                            (biasedExponent & 0x7FFF))};
}
constexpr bool signBit(Extended x) {
    return (x.signExponent & 0x8000) != 0;
}
constexpr int biasedExponent(Extended x) {
    return x.signExponent & 0x7FFF;
}
constexpr bool isZero(Extended x) {
    return biasedExponent(x) == 0 && x.significand == 0;
}
constexpr bool isInf(Extended x) {
    return biasedExponent(x) == ExtendedMaxExponent && x.significand == (1ULL << 63);
}
constexpr bool isNaN(Extended x) {
    return biasedExponent(x) == ExtendedMaxExponent && x.significand != (1ULL << 63);
}
constexpr bool isFinite(Extended x) {
    return biasedExponent(x) != ExtendedMaxExponent;
}
constexpr Extended magnitude(Extended x) {
    return Extended{x.significand, static_cast<std::uint16_t>(x.signExponent & 0x7FFF)};
}
constexpr Extended negate(Extended x) {
    return Extended{x.significand, static_cast<std::uint16_t>(x.signExponent ^ 0x8000)};
}
constexpr bool identical(Extended a, Extended b) {
    return a.significand == b.significand && a.signExponent == b.signExponent;
}

inline constexpr Extended ExtendedZero = makeExtended(false, 0, 0);
inline constexpr Extended ExtendedOne = makeExtended(false, ExtendedBias, 1ULL << 63);
inline constexpr Extended ExtendedInfinity = makeExtended(false, ExtendedMaxExponent, 1ULL << 63);

// The operations below take any finite encoding with its value, the ones
// the x87 refuses (unnormals, pseudo-denormals) included, except a
// pseudo-zero: a zero significand under a non-zero exponent field. None of
// them makes one, nor do the conversions, so a pseudo-zero operand is a fault
// of the program, a failed check (check.h). The real text form alone reads
// one, as the zero it stands for.

// Exact conversions into the format. A signalling NaN comes out quiet.
// A normal double (every entry and result a run lists) and an integer are
// converted inline, without a call: the listings of an order-50 run convert
// 5150 doubles, the reader an integer a token.
Extended extendSpecialDouble(double value);
inline Extended extendDouble(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const std::uint32_t field = binary64::exponentField(bits);
    if (field - 1 < binary64::MaxExponent - 1)
        return makeExtended(binary64::signField(bits),
                            static_cast<int>(field) - binary64::Bias + ExtendedBias,
                            (bits << binary64::DroppedBits) | (std::uint64_t{1} << 63));
    return extendSpecialDouble(value);
}
inline Extended extendInteger(std::uint64_t value) {
    if (value == 0) return makeExtended(false, 0, 0);
    const int s = std::countl_zero(value);
    return makeExtended(false, ExtendedBias + 63 - s, value << s);
}

// Each rounded once to a 64-bit significand, nearest with ties to even.
Extended add(Extended a, Extended b, ArithFlags& flags);
Extended sub(Extended a, Extended b, ArithFlags& flags);
Extended mul(Extended a, Extended b, ArithFlags& flags);
Extended div(Extended a, Extended b, ArithFlags& flags);

// The store: rounding to a double, nearest even, subnormal doubles included.
// A finite value whose rounded magnitude exceeds the largest double overflows.
// A normal value that gives a normal double even with the rounding's carry
// into the exponent (every number a run reads) is stored inline, without the
// call and the general cases: out of line a token's store took twice the
// instructions.
double storeDoubleInGeneral(Extended x, ArithFlags& flags);
inline double storeDouble(Extended x, ArithFlags& flags) {
    const int field = biasedExponent(x) - ExtendedBias + binary64::Bias;
    if ((x.significand >> 63) != 0 && field >= 1 &&
        field <= static_cast<int>(binary64::MaxExponent) - 2)
        return std::bit_cast<double>(
            binary64::pack(signBit(x), static_cast<std::uint64_t>(field - 1),
                           binary64::roundSignificand(x.significand, false)));
    return storeDoubleInGeneral(x, flags);
}

// Rounds to an integer, nearest with ties to even. Values outside the 64-bit
// signed range, infinities and NaNs are invalid (the result is then INT64_MIN).
std::int64_t roundToInt64(Extended x, ArithFlags& flags);

// Exact comparisons; +0 and -0 are equal. Any comparison with a NaN is false.
bool equal(Extended a, Extended b);
bool less(Extended a, Extended b);
inline bool greater(Extended a, Extended b) {
    return less(b, a);
}

// The power-of-two exponent e of a finite non-zero x, |x| = f * 2^e with 1 <= f < 2.
int exponentOf(Extended x);

// How this library's wide integer steps (arith/wide.h) were built: "128-bit
// integers" where the compiler has them, else "32-bit halves". For the build
// summary, which must show what a target really compiled.
const char* wideStepsName();

// The faulting forms. A fault raised here is reported at the caller.
template <class T> inline T raiseIfFaulted(T result, const ArithFlags& flags) {
    if (flags != 0) [[unlikely]]
        raiseArithmeticFault(flags);
    return result;
}
inline Extended add(Extended a, Extended b) {
    ArithFlags flags = 0;
    return raiseIfFaulted(add(a, b, flags), flags);
}
inline Extended sub(Extended a, Extended b) {
    ArithFlags flags = 0;
    return raiseIfFaulted(sub(a, b, flags), flags);
}
inline Extended mul(Extended a, Extended b) {
    ArithFlags flags = 0;
    return raiseIfFaulted(mul(a, b, flags), flags);
}
inline Extended div(Extended a, Extended b) {
    ArithFlags flags = 0;
    return raiseIfFaulted(div(a, b, flags), flags);
}
inline double storeDouble(Extended x) {
    ArithFlags flags = 0;
    return raiseIfFaulted(storeDouble(x, flags), flags);
}

} // namespace gauss
