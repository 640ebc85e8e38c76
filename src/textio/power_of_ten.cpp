// Powers of ten in extended precision and the scaling built on them. Any
// power 10^m with m below 32 * 16 * 10 = 5120 is reached with at most three
// rounded steps: 10^(m mod 32), then 10^(32 * ((m div 32) mod 16)), then
// 10^(512 * (m div 512)), the table sizes saying 32, 16 and 10.
//
// The tables are in power_of_ten_tables.cpp, written by
// tools/power_of_ten_tables.py.
#include "textio/power_of_ten.h"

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

} // namespace

Extended scaleByPowerOfTenInGeneral(Extended value, std::int32_t scale, ArithFlags& flags) {
    if (scale == 0) return value;
    if (scale >= InfiniteScale) return ExtendedInfinity;
    if (scale <= -InfiniteScale) return ExtendedZero;
    // |scale| < InfiniteScale, so the magnitude cannot overflow.
    const bool up = scale > 0;
    const std::uint32_t m = static_cast<std::uint32_t>(up ? scale : -scale);
    if (m < SmallPowerCount && power_of_ten::scalesOnce(value))
        return power_of_ten::scaleOnce(value, up, smallPowersOfTen[m]);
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
