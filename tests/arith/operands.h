// Operand pairs for the arithmetic's differential tests: the edge classes of
// the format (zeros, subnormals of both formats, exponent extremes, values a
// few ulps around powers of two, infinities) mixed with random values, and
// second operands built from the first to force carries, cancellations,
// exact ties and results at the edges of the range.
#pragma once

#include <cstdint>

#include "arith/extended.h"
#include "arith/wide.h"
#include "support/split_mix.h"

namespace gauss::testing {

// A significand with few significant bits, so that products and sums of such
// values land exactly on or next to rounding boundaries.
inline std::uint64_t shortSignificand(SplitMix& rng) {
    int bits = 1 + static_cast<int>(rng.below(40));
    std::uint64_t v = (rng.next() >> (64 - bits)) | (1ULL << (bits - 1)) | 1;
    return v << (64 - bits);
}

inline std::uint64_t edgeSignificand(SplitMix& rng) {
    const std::uint64_t top = 1ULL << 63;
    std::uint64_t small = rng.below(5);
    switch (rng.below(8)) {
    case 0:
        return top + small; // just above a power of two
    case 1:
        return ~0ULL - small; // just below the next one
    case 2:
        return top | (rng.next() & 0x7FF); // the bits a double store drops
    case 3:
        return top | (1ULL << 10) |
               (rng.next() & ((1ULL << 10) - 1) & -(std::uint64_t)(rng.below(2)));
    case 4:
        return (top | (rng.next() << 11)) | 0x400; // an exact tie for a double store
    case 5:
        return shortSignificand(rng);
    case 6:
        return top | (rng.next() & 0xFFFFFFFF00000000ULL);
    default:
        return top | rng.next();
    }
}

inline Extended randomExtended(SplitMix& rng) {
    bool sign = rng.below(2) != 0;
    switch (rng.below(16)) {
    case 0:
        return makeExtended(sign, 0, 0);
    case 1:
        return makeExtended(sign, ExtendedMaxExponent, 1ULL << 63);
    case 2: { // subnormal extended
        int shift = static_cast<int>(rng.below(64)) + 1;
        std::uint64_t s = shift == 64 ? 1 : (rng.next() >> shift) | 1;
        if (rng.below(4) == 0) s = rng.below(2) ? 1 : (1ULL << 63) - 1;
        return makeExtended(sign, 0, s);
    }
    case 3:
        return makeExtended(sign, 1 + static_cast<int>(rng.below(6)), edgeSignificand(rng));
    case 4:
        return makeExtended(sign, ExtendedMaxExponent - 1 - static_cast<int>(rng.below(6)),
                            edgeSignificand(rng));
    case 5: { // near the double range's edges
        static const int centres[] = {ExtendedBias + 1023, ExtendedBias - 1022,
                                      ExtendedBias - 1074, ExtendedBias + 1024,
                                      ExtendedBias - 1075, ExtendedBias - 1023};
        int e = centres[rng.below(6)] + static_cast<int>(rng.below(7)) - 3;
        return makeExtended(sign, e, edgeSignificand(rng));
    }
    case 6:
    case 7: { // a widened double, any bit pattern but NaN
        std::uint64_t bits = rng.next();
        if (rng.below(3) == 0) bits &= 0x800FFFFFFFFFFFFFULL; // subnormal double
        if (((bits >> 52) & 0x7FF) == 0x7FF) bits &= ~(1ULL << 62);
        return extendDouble(bitsDouble(bits));
    }
    case 8:
    case 9:
        return makeExtended(sign, ExtendedBias - 70 + static_cast<int>(rng.below(140)),
                            edgeSignificand(rng));
    default:
        return makeExtended(sign, 1 + static_cast<int>(rng.below(ExtendedMaxExponent - 1)),
                            (1ULL << 63) | rng.next());
    }
}

// A second operand related to a: nearby exponents (alignment shifts from 0
// past 64), equal or neighbouring significands (cancellation), or values
// whose product or quotient with a sits at the edges of the range.
inline Extended relatedOperand(SplitMix& rng, Extended a) {
    if (!isFinite(a) || isZero(a) || rng.below(4) == 0) return randomExtended(rng);
    bool sign = rng.below(2) != 0;
    int ea = biasedExponent(a);
    std::uint64_t sa = a.significand;
    switch (rng.below(6)) {
    case 0: { // same magnitude give or take a few ulps: cancellation
        std::int64_t delta = static_cast<std::int64_t>(rng.below(9)) - 4;
        std::uint64_t s = sa + static_cast<std::uint64_t>(delta);
        if (ea != 0)
            s |= 1ULL << 63;
        else
            s &= ~(1ULL << 63);
        return makeExtended(sign, ea, s);
    }
    case 1: { // alignment by 0..70 places, with tie-making significands
        int e = ea - static_cast<int>(rng.below(71));
        if (e < 1) return makeExtended(sign, 0, edgeSignificand(rng) >> (1 + rng.below(63)));
        return makeExtended(sign, e, edgeSignificand(rng));
    }
    case 2: { // product or quotient near the top of the range
        constexpr int Top = ExtendedMaxExponent;
        int jitter = static_cast<int>(rng.below(5)) - 2;
        int e = rng.below(2) ? Top + ExtendedBias - ea + jitter : ea + ExtendedBias - Top + jitter;
        if (e < 1 || e >= ExtendedMaxExponent) return randomExtended(rng);
        return makeExtended(sign, e, edgeSignificand(rng));
    }
    case 3: { // product or quotient near the bottom of the range
        int jitter = static_cast<int>(rng.below(140)) - 70;
        int e = rng.below(2) ? ExtendedBias - ea + jitter : ea + ExtendedBias + jitter;
        if (e < 1 || e >= ExtendedMaxExponent) return randomExtended(rng);
        return makeExtended(sign, e, edgeSignificand(rng));
    }
    case 4: // short significands: exact products, ties after one rounding
        return makeExtended(sign, ExtendedBias - 40 + static_cast<int>(rng.below(80)),
                            shortSignificand(rng));
    default:
        return makeExtended(sign, ea, (1ULL << 63) | rng.next());
    }
}

} // namespace gauss::testing
