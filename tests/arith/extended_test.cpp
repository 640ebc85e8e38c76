// The arithmetic's rules by example: where faults arise, what double rounding
// at a store gives, and signed zeros through every operation.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "arith/extended.h"
#include "arith/wide.h"
#include "support/differential.h"
#include "support/fault_capture.h"

namespace gauss {
namespace {

using testing::faultRaisedBy;

// Widening a double is exact, since its 53-bit significand and its exponent both fit in extended.
// The operands below therefore carry no rounding of their own, not even the subnormal ones.
Extended ext(double d) {
    return extendDouble(d);
}
// The highest finite exponent field with all 64 significand bits set. Nothing finite lies above
// it, so doubling it has to overflow.
constexpr Extended LargestExtended = makeExtended(false, ExtendedMaxExponent - 1, ~0ULL);
// Exponent field 0 with only the lowest significand bit set, which is 2^-16445.
constexpr Extended SmallestSubnormal = makeExtended(false, 0, 1);
const Extended Inf = ExtendedInfinity;
const Extended NegZero = negate(ExtendedZero);

struct FaultCase {
    const char* what;
    // Calls the plain forms, which raise a fault instead of setting a flag. The result is dropped,
    // because only the fault matters here.
    std::function<void()> operation;
    const char* fault; // nullptr: no fault
};

TEST(ExtendedFaults, EachRuleRaisesItsClassAndNothingElseFaults) {
    // The lambdas in the table capture these by reference, so they have to outlive it.
    const Extended one = ExtendedOne, two = ext(2);
    // Neighbouring entries keep the classes apart: 0 / 0 is an invalid operation but 1 / 0 a zero
    // divide. Twice DBL_MAX still fits in extended, so that entry overflows at the store and not
    // in the product.
    const FaultCase cases[] = {
        {"largest + largest", [&] { add(LargestExtended, LargestExtended); }, "EOverflow"},
        {"-largest - largest", [&] { sub(negate(LargestExtended), LargestExtended); }, "EOverflow"},
        {"largest * 2", [&] { mul(LargestExtended, two); }, "EOverflow"},
        {"largest / 0.5", [&] { div(LargestExtended, ext(0.5)); }, "EOverflow"},
        {"store of 2^1024", [&] { storeDouble(mul(ext(DBL_MAX), two)); }, "EOverflow"},
        {"0 * inf", [&] { mul(ExtendedZero, Inf); }, "EInvalidOp"},
        {"inf * -0", [&] { mul(Inf, NegZero); }, "EInvalidOp"},
        {"inf - inf", [&] { sub(Inf, Inf); }, "EInvalidOp"},
        {"inf + -inf", [&] { add(Inf, negate(Inf)); }, "EInvalidOp"},
        {"inf / inf", [&] { div(Inf, negate(Inf)); }, "EInvalidOp"},
        {"0 / 0", [&] { div(ExtendedZero, NegZero); }, "EInvalidOp"},
        {"1 / 0", [&] { div(one, ExtendedZero); }, "EZeroDivide"},
        {"-1 / -0", [&] { div(negate(one), NegZero); }, "EZeroDivide"},
        // Silent: underflow, inexact, infinities with infinite results.
        {"underflow to zero", [&] { mul(SmallestSubnormal, ext(0.25)); }, nullptr},
        {"underflow to subnormal", [&] { div(makeExtended(false, 1, 1ULL << 63), ext(3)); },
         nullptr},
        {"inexact 1/3", [&] { div(one, ext(3)); }, nullptr},
        {"inf - 1", [&] { sub(Inf, one); }, nullptr},
        {"inf * -2", [&] { mul(Inf, ext(-2)); }, nullptr},
        {"inf / 2", [&] { div(Inf, two); }, nullptr},
        {"1 / inf", [&] { div(one, Inf); }, nullptr},
        {"store of inf", [&] { storeDouble(Inf); }, nullptr},
        {"store of 1E308", [&] { storeDouble(mul(ext(1e300), ext(1e8))); }, nullptr},
        {"store below the double range", [&] { storeDouble(ext(1e-300)); }, nullptr},
        {"store of 1e-400", [&] { storeDouble(mul(ext(1e-200), ext(1e-200))); }, nullptr},
    };
    for (const FaultCase& c : cases) {
        // An empty result means no fault. The value_or texts let a wrong outcome be printed
        // without reading an empty optional.
        auto raised = faultRaisedBy(c.operation);
        if (c.fault == nullptr)
            EXPECT_FALSE(raised.has_value()) << c.what << " raised " << raised.value_or("");
        else
            EXPECT_EQ(raised.value_or("nothing"), c.fault) << c.what;
    }
}

TEST(ExtendedFaults, FaultCarriesMessageAndClassChain) {
    const auto raised = testing::captureFault([] { div(ExtendedOne, ExtendedZero); });
    // ASSERT rather than EXPECT: the lines below dereference raised, so the test has to stop here
    // when nothing was raised.
    ASSERT_TRUE(raised.has_value()) << "no fault";
    EXPECT_STREQ(raised->message, "Floating point division by zero");
    EXPECT_TRUE(inheritsFrom(raised->faultClass, EMathError));
    EXPECT_TRUE(inheritsFrom(raised->faultClass, EExternal));
    EXPECT_TRUE(inheritsFrom(raised->faultClass, Exception));
    // The negative case matters as much as the three above, since an inheritsFrom that answered
    // true for everything would pass those.
    EXPECT_FALSE(inheritsFrom(raised->faultClass, EInOutError));
    // Compares two truth values, so it checks both ways: a position is present where code
    // positions are known and zero where they are not.
    EXPECT_EQ(raised->position != 0, CodePositionsKnown);
    const struct {
        std::function<void()> op;
        const char* message;
    } messages[] = {
        {[] { storeDouble(mul(ext(DBL_MAX), ext(2))); }, "Floating point overflow"},
        {[] { sub(Inf, Inf); }, "Invalid floating point operation"},
    };
    for (const auto& m : messages) {
        const auto fault = testing::captureFault(m.op);
        ASSERT_TRUE(fault.has_value()) << "no fault for " << m.message;
        EXPECT_STREQ(fault->message, m.message);
    }
}

// A text longer than the message's buffer is cut to capacity - 1 characters
// and its NUL stays inside the buffer: the fields after it are untouched.
TEST(ExtendedFaults, LongMessageIsCutInsideItsBuffer) {
    // Three times the capacity, so that its prefixes give the three lengths tried: one that just
    // fits with its NUL, one a single character too long, and one far too long.
    const std::string text(3 * FaultMessageCapacity, 'x');
    for (std::size_t length :
         {std::size_t{FaultMessageCapacity - 1}, std::size_t{FaultMessageCapacity}, text.size()}) {
        Fault fault{};
        // Marker values that a stray 'x' or NUL written past the message would change.
        fault.position = ~std::uintptr_t{0};
        fault.ioCode = -1;
        setFaultMessage(fault, text.substr(0, length).c_str());
        EXPECT_EQ(fault.message[FaultMessageCapacity - 1], '\0') << length;
        // The same text is expected for all three lengths, because the shortest already fills the
        // buffer up to its NUL.
        EXPECT_EQ(std::string(fault.message), std::string(FaultMessageCapacity - 1, 'x'));
        EXPECT_EQ(fault.position, ~std::uintptr_t{0}) << length;
        EXPECT_EQ(fault.ioCode, -1) << length;
    }
}
TEST(ExtendedStore, RoundsTwiceAndTiesToEven) {
    ArithFlags flags = 0;
    // 1 + 2^-53 lies exactly between the doubles 1 and 1 + 2^-52: ties to even.
    Extended tie = add(ExtendedOne, ext(0x1p-53), flags);
    EXPECT_EQ(storeDouble(tie, flags), 1.0);
    // 1 + 3*2^-53 is a tie too, rounding up to the even 1 + 2^-51.
    EXPECT_EQ(storeDouble(add(ExtendedOne, ext(0x3p-53), flags), flags), 1.0 + 0x1p-51);
    // 1 + 2^-53 + 2^-70: the extended sum rounds away the 2^-70 first, so the
    // store sees a tie and gives 1, where one rounding would give 1 + 2^-52.
    Extended twice = add(add(ExtendedOne, ext(0x1p-53), flags), ext(0x1p-70), flags);
    // Extended keeps 64 bits, so the last place of a value from 1 up to 2 is 2^-63. Adding 2^-70
    // is far less than half of that and vanishes, while the 2^-62 used next is two whole places.
    EXPECT_EQ(storeDouble(twice, flags), 1.0);
    // With 2^-62 instead, the extended sum keeps it and the store rounds up.
    Extended once = add(add(ExtendedOne, ext(0x1p-53), flags), ext(0x1p-62), flags);
    EXPECT_EQ(storeDouble(once, flags), 1.0 + 0x1p-52);
    // Subnormal doubles, and a tie between the largest subnormal and the smallest normal.
    EXPECT_EQ(storeDouble(mul(ext(0x1p-1000), ext(0x1p-70), flags), flags), 0x1p-1070);
    // This is 2^-1022 - 2^-1075, exact in extended. The largest subnormal, 2^-1022 - 2^-1074, has
    // an odd significand, so the tie goes up to the normal number.
    Extended belowNormal = sub(ext(0x1p-1022), mul(ext(0x1p-1074), ext(0.5), flags), flags);
    EXPECT_EQ(storeDouble(belowNormal, flags), 0x1p-1022);
    EXPECT_EQ(storeDouble(mul(ext(0x1p-1074), ext(0.5), flags), flags), 0.0); // tie to even zero
    // Three quarters of the smallest subnormal is past the midpoint, so it rounds up where one
    // half went to zero.
    EXPECT_EQ(storeDouble(mul(ext(0x1p-1074), ext(0.75), flags), flags), 0x1p-1074);
    // The same flags went through every call above, so inexact results and stores into the
    // subnormal range must all have stayed silent.
    EXPECT_EQ(flags, 0u);
    // Just below the halfway point above the largest double: the largest double.
    Extended justBelow = add(ext(DBL_MAX), ext(0x1p969), flags);
    justBelow.significand -= 1;
    EXPECT_EQ(storeDouble(justBelow, flags), DBL_MAX);
    EXPECT_EQ(flags, 0u);
    // Exactly halfway rounds to the even 2^1024: overflow.
    storeDouble(add(ext(DBL_MAX), ext(0x1p970), flags), flags);
    // Equality, not a bit test: overflow has to be the only flag set. The sum is 2^1024 - 2^970,
    // halfway between DBL_MAX, whose significand is odd, and 2^1024.
    EXPECT_EQ(flags, FlagOverflow);
}

TEST(ExtendedSignedZero, ThroughEveryOperation) {
    const Extended pz = ExtendedZero, nz = NegZero, five = ext(5), mfive = ext(-5);
    ArithFlags flags = 0;
    // Each result bit for bit: a zero of the right sign, or the value itself.
    const struct {
        const char* what;
        Extended result;
        Extended expected;
    } cases[] = {
        {"-0 + -0", add(nz, nz, flags), nz},
        {"-0 + +0", add(nz, pz, flags), pz},
        {"+0 + -0", add(pz, nz, flags), pz},
        {"-0 - +0", sub(nz, pz, flags), nz},
        {"-0 - -0", sub(nz, nz, flags), pz},
        {"+0 - +0", sub(pz, pz, flags), pz},
        {"5 - 5", sub(five, five, flags), pz},
        {"-5 + 5", add(mfive, five, flags), pz},
        {"-0 * 5", mul(nz, five, flags), nz},
        {"-0 * -5", mul(nz, mfive, flags), pz},
        {"+0 * -5", mul(pz, mfive, flags), nz},
        {"-0 / 5", div(nz, five, flags), nz},
        {"-0 / -5", div(nz, mfive, flags), pz},
        {"5 / -inf", div(five, negate(Inf), flags), nz},
        {"-0 + 5", add(nz, five, flags), five},
        {"-tiny * tiny", mul(negate(SmallestSubnormal), SmallestSubnormal, flags), nz},
    };
    // Also covers the last entry, whose product is far below the smallest subnormal: it becomes -0
    // without a flag.
    EXPECT_EQ(flags, 0u);
    // Compared through hexOf because equal treats +0 and -0 as the same, so a zero of the wrong
    // sign would slip through.
    for (const auto& c : cases)
        EXPECT_EQ(testing::hexOf(c.result), testing::hexOf(c.expected)) << c.what;
    // The bits are compared for the same reason: -0.0 == 0.0 holds for doubles.
    EXPECT_EQ(doubleBits(storeDouble(nz, flags)), doubleBits(-0.0));
    EXPECT_TRUE(identical(extendDouble(-0.0), nz));
    EXPECT_TRUE(equal(pz, nz));
    EXPECT_FALSE(less(nz, pz));
    EXPECT_FALSE(less(pz, nz));
    EXPECT_TRUE(isZero(magnitude(nz)) && !signBit(magnitude(nz)));
}

TEST(ExtendedHelpers, ExponentRoundingAndComparisons) {
    ArithFlags flags = 0;
    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The last entry, -2^63, is the
    // lowest value that fits and must not set a flag.
    const struct {
        double value;
        std::int64_t rounded;
    } rounding[] = {{2.5, 2},
                    {3.5, 4},
                    {-2.5, -2},
                    {0.5, 0},
                    {1.5, 2},
                    {-0.49, 0},
                    {0.75, 1},
                    {1e18, 1000000000000000000},
                    {-0x1p63, INT64_MIN}};
    for (const auto& r : rounding)
        EXPECT_EQ(roundToInt64(ext(r.value), flags), r.rounded) << r.value;
    EXPECT_EQ(flags, 0u);
    // One past the largest 64-bit integer. Only the flag is checked, not the returned value.
    roundToInt64(ext(0x1p63), flags);
    EXPECT_EQ(flags, FlagInvalid);

    // The exponent is that of the leading bit, whatever the sign: 0.75 is 1.5 * 2^-1 and gives -1,
    // and -16 gives 4.
    const struct {
        double value;
        int exponent;
    } exponents[] = {{1, 0},        {1.99, 0},          {2, 1},  {0.5, -1}, {0.75, -1},
                     {1e308, 1023}, {0x1p-1074, -1074}, {-16, 4}};
    for (const auto& e : exponents)
        EXPECT_EQ(exponentOf(ext(e.value)), e.exponent) << e.value;
    // The exponent field alone would give -16382. The single set bit lies 63 places below the top
    // of the significand, hence -16382 - 63 = -16445.
    EXPECT_EQ(exponentOf(SmallestSubnormal), -16445);

    EXPECT_TRUE(less(ext(-3), ext(-2)));
    EXPECT_TRUE(greater(ext(3), ext(-3)));
    EXPECT_TRUE(greater(Inf, LargestExtended));
    EXPECT_TRUE(greater(magnitude(ext(-3)), magnitude(ext(2))));
    // Equal magnitudes of opposite sign: the comparison is strict, and the sign must be gone from
    // both sides.
    EXPECT_FALSE(greater(magnitude(ext(-3)), magnitude(ext(3))));
    // A subnormal shares the zero exponent field with zero, so isZero has to look at the
    // significand.
    EXPECT_TRUE(isInf(negate(Inf)) && isZero(NegZero) && !isZero(SmallestSubnormal));
    EXPECT_TRUE(identical(extendInteger(1000), ext(1000)));
    // All 64 bits are significant here, so the conversion must be exact; going through a double
    // would round this up to 2^64.
    EXPECT_TRUE(identical(extendInteger(~0ULL), makeExtended(false, ExtendedBias + 63, ~0ULL)));
}

} // namespace
} // namespace gauss
