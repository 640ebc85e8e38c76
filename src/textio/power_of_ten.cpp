// Powers of ten in extended precision and the scaling built on them. Any
// power 10^m with m below 32 * 16 * 10 = 5120 is reached with at most three
// rounded steps: 10^(m mod 32), then 10^(32 * ((m div 32) mod 16)), then
// 10^(512 * (m div 512)), the table sizes saying 32, 16 and 10.
//
// The tables are in power_of_ten_tables.cpp, written by
// tools/power_of_ten_tables.py.
#include "textio/power_of_ten.h"

#include "arith/wide.h"

namespace gauss {

namespace {

constexpr std::uint32_t MediumStep = SmallPowerCount;              // 10^32 between medium entries
constexpr std::uint32_t LargeStep = MediumStep * MediumPowerCount; // 10^512 between large entries

// From this magnitude of the scale on the result is fixed: +infinity upwards,
// +0 downwards, whatever the value (zero and negative values included). For
// the digit strings of a token, integers below 10^64, the downward case is
// the exact result anyway; the upward one is a rule of the conversion, it
// gives infinity without the overflow fault.
constexpr std::int32_t InfiniteScale = LargeStep * LargePowerCount;

// A factor below 10^32 < 2^107 moves the exponent by at most 107: a normal
// value this far inside the range gives a normal result.
constexpr std::int32_t ExponentMargin = 128;

// The one step mul(value, p) or div(value, p) of a scale below 32, p the
// table's 10^m, for a normal value whose exponent lies inside the margin, so
// that the result is normal too: the exact product or quotient rounded once
// to 64 bits, nearest with ties to even, as the operations round it, without
// their other cases. Most scales of reading and writing are of this kind.
Extended scaleOnce(Extended value, bool up, const Extended& p) {
    std::uint64_t sig = value.significand;
    std::int32_t exp = biasedExponent(value);
    constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;
    const std::uint64_t divisor = p.significand;
    std::uint64_t kept, extra;
    if (up) {
        // sig * sig_p lies in [2^126, 2^128): its top 64 bits, the next word
        // the rounding bits.
        multiply64(sig, divisor, kept, extra);
        exp += biasedExponent(p) - ExtendedBias + 1;
        if ((kept & TopBit) == 0) {
            kept = (kept << 1) | (extra >> 63);
            extra <<= 1;
            --exp;
        }
    } else {
        // The dividend sig * 2^64 or sig * 2^63, so that the quotient has its
        // leading bit in bit 63; the remainder against half the divisor
        // rounds it.
        exp -= biasedExponent(p) - ExtendedBias;
        std::uint64_t high = sig, low = 0;
        if (sig >= divisor) {
            low = sig << 63;
            high = sig >> 1;
        } else {
            --exp;
        }
        std::uint64_t remainder;
        kept = divide128(high, low, divisor, remainder);
        extra = 0;
        if (remainder != 0) {
            const std::uint64_t rest = divisor - remainder;
            extra = remainder > rest ? 0xC000000000000000ULL : remainder == rest ? TopBit : 1;
        }
    }
    if (extra > TopBit || (extra == TopBit && (kept & 1) != 0)) {
        if (++kept == 0) {
            kept = TopBit;
            ++exp;
        }
    }
    return makeExtended(signBit(value), exp, kept);
}

} // namespace

Extended scaleByPowerOfTen(Extended value, std::int32_t scale, ArithFlags& flags) {
    if (scale == 0) return value;
    if (scale >= InfiniteScale) return ExtendedInfinity;
    if (scale <= -InfiniteScale) return ExtendedZero;
    // |scale| < InfiniteScale, so the magnitude cannot overflow.
    const bool up = scale > 0;
    const std::uint32_t m = static_cast<std::uint32_t>(up ? scale : -scale);
    if (m < SmallPowerCount) {
        const std::int32_t biased = biasedExponent(value);
        if ((value.significand >> 63) != 0 && biased > ExponentMargin &&
            biased < ExtendedMaxExponent - ExponentMargin)
            return scaleOnce(value, up, smallPowersOfTen[m]);
    }
    const std::uint32_t small = m % MediumStep, medium = (m / MediumStep) % MediumPowerCount,
                        large = m / LargeStep;

    // The small step is taken even for 10^0: multiplying or dividing by 1 is
    // exact, and keeping it makes every path the same sequence of steps.
    value = up ? mul(value, smallPowersOfTen[small], flags)
               : div(value, smallPowersOfTen[small], flags);
    if (medium != 0)
        value = up ? mul(value, mediumPowersOfTen[medium], flags)
                   : div(value, mediumPowersOfTen[medium], flags);
    if (large != 0)
        value = up ? mul(value, largePowersOfTen[large], flags)
                   : div(value, largePowersOfTen[large], flags);
    return value;
}

Extended scaleByPowerOfTen(Extended value, std::int32_t scale) {
    ArithFlags flags = 0;
    return raiseIfFaulted(scaleByPowerOfTen(value, scale, flags), flags);
}

} // namespace gauss
