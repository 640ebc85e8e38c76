// The quotient of a row update in the form the double path takes it.
#include "solver/row_update.h"

namespace gauss::update {

bool splitQuotient(Extended q, double& qh, double& ql) {
    const int e = biasedExponent(q) - ExtendedBias;
    if (!(q.significand >> 63) || e < -QuotientLimit || e >= QuotientLimit) return false;
    const std::uint64_t sign = static_cast<std::uint64_t>(signBit(q)) << 63;
    // Nearest even to 53 bits; the rest, relative to the rounded value, is a
    // whole number of units 2^(e - 63) between -1024 and 1024.
    const std::uint64_t rest = q.significand & 0x7FF;
    std::uint64_t m = q.significand >> 11;
    const std::uint64_t up = static_cast<std::uint64_t>(rest > 0x400) | ((rest == 0x400) & m & 1);
    m += up;
    const std::int64_t units =
        static_cast<std::int64_t>(rest) - static_cast<std::int64_t>(up << 11);
    int eh = e;
    if (m == (1ULL << 53)) {
        m >>= 1;
        ++eh;
    }
    qh =
        bitsDouble(sign | (static_cast<std::uint64_t>(eh + 1023) << 52) | (m & ((1ULL << 52) - 1)));
    // Exact: the whole number has at most 11 bits and the scale is a normal
    // power of two.
    const double unit = bitsDouble(static_cast<std::uint64_t>(e - 63 + 1023) << 52);
    const double magnitude = static_cast<double>(units) * unit;
    ql = sign != 0 ? -magnitude : magnitude;
    return true;
}

} // namespace gauss::update
