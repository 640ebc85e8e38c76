// The x87 as a reference: 80-bit long double operations with their fault
// flags, on the machines that have the format in hardware. Include only where
// GAUSS_HAVE_X87 is 1.
#pragma once

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "arith/extended.h"

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define GAUSS_HAVE_X87 1
#else
#define GAUSS_HAVE_X87 0
#endif

#if GAUSS_HAVE_X87
namespace gauss::x87 {

inline long double toLong(Extended x) {
    long double r = 0;
    std::memcpy(&r, &x.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&r) + 8, &x.signExponent, 2);
    return r;
}

inline Extended fromLong(long double v) {
    Extended x{};
    std::memcpy(&x.significand, &v, 8);
    std::memcpy(&x.signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
    return x;
}

// Precision control 64 bits, round to nearest, every exception masked: the
// faults are read from the sticky flags instead of trapping.
inline void setControlWord() {
    std::uint16_t cw = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

inline unsigned faultFlags() {
    int f = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    return ((f & FE_INVALID) ? FlagInvalid : 0) | ((f & FE_DIVBYZERO) ? FlagZeroDivide : 0) |
           ((f & FE_OVERFLOW) ? FlagOverflow : 0);
}

// Each operation in a function of its own on volatile values, so that the
// compiler neither folds it nor moves it across the flag test.
__attribute__((noinline)) inline long double add(long double a, long double b, unsigned& flags) {
    volatile long double x = a, y = b;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double r = x + y;
    flags = faultFlags();
    return r;
}
__attribute__((noinline)) inline long double sub(long double a, long double b, unsigned& flags) {
    volatile long double x = a, y = b;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double r = x - y;
    flags = faultFlags();
    return r;
}
__attribute__((noinline)) inline long double mul(long double a, long double b, unsigned& flags) {
    volatile long double x = a, y = b;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double r = x * y;
    flags = faultFlags();
    return r;
}
__attribute__((noinline)) inline long double div(long double a, long double b, unsigned& flags) {
    volatile long double x = a, y = b;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double r = x / y;
    flags = faultFlags();
    return r;
}
__attribute__((noinline)) inline double store(long double a, unsigned& flags) {
    volatile long double x = a;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double r = static_cast<double>(x);
    flags = faultFlags();
    return r;
}
__attribute__((noinline)) inline long long roundToInteger(long double a, unsigned& flags) {
    volatile long double x = a;
    std::feclearexcept(FE_ALL_EXCEPT);
    long long r = std::llrint(static_cast<long double>(x));
    flags = faultFlags();
    return r;
}

} // namespace gauss::x87
#endif
