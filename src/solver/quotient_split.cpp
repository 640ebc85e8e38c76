// The quotient of a row update in the form the double path takes it.
#include "solver/row_update.h"

#include "arith/binary64.h"

namespace gauss::update {

bool splitQuotient(Extended q, double& qh, double& ql) {
    const int e = biasedExponent(q) - ExtendedBias;
    if (!(q.significand >> 63) || e < -QuotientLimit || e >= QuotientLimit) return false;
    // Nearest even to 53 bits; the rest, relative to the rounded value, is a
    // whole number of units 2^(e - 63) between -1024 and 1024.
    const std::uint64_t m = binary64::roundSignificand(q.significand, false);
    const std::uint64_t up = m - (q.significand >> binary64::DroppedBits);
    const std::uint64_t rest = q.significand & ((1ULL << binary64::DroppedBits) - 1);
    const std::int64_t units =
        static_cast<std::int64_t>(rest) - static_cast<std::int64_t>(up << binary64::DroppedBits);
    qh = bitsDouble(
        binary64::pack(signBit(q), static_cast<std::uint64_t>(e + binary64::Bias - 1), m));
    // Exact: the whole number has at most 11 bits and the scale is a normal
    // power of two.
    const double unit = binary64::powerOfTwo(e - 63);
    const double magnitude = static_cast<double>(units) * unit;
    ql = signBit(q) ? -magnitude : magnitude;
    return true;
}

} // namespace gauss::update
