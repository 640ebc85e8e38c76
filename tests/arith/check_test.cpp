// The checked preconditions: GAUSS_ASSERT holds in every build and ends the
// run with its message when it fails; the standard assert is on wherever the
// code is built with a sanitizer, so that the suite run there checks the
// preconditions too slow for a release build.
#include <gtest/gtest.h>

#include <cstdint>

#include "arith/check.h"
#include "arith/extended.h"
#include "arith/wide.h"
#include "solver/linear_system.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAUSS_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GAUSS_TEST_SANITIZED 1
#endif

namespace gauss {
namespace {

TEST(Check, HoldingConditionEvaluatedOnceAndPassesOn) {
    int evaluations = 0;
    GAUSS_ASSERT(++evaluations == 1);
    EXPECT_EQ(evaluations, 1);
}

#if defined(GAUSS_TEST_SANITIZED)
TEST(Check, StandardAssertOnInSanitizedBuilds) {
#if defined(NDEBUG)
    FAIL() << "a sanitized build must keep assert on: NDEBUG is defined";
#endif
}
#endif

#if GTEST_HAS_DEATH_TEST
// Release build or not: the failed condition, its file and line on standard
// error, and the run ends.
TEST(CheckDeath, FailedConditionEndsTheRunWithItsText) {
    volatile int zero = 0;
    EXPECT_DEATH(GAUSS_ASSERT(zero == 1),
                 "gauss: internal check failed: zero == 1 \\(check_test.cpp:");
}

// The checks at their places: a division whose quotient would not fit 64
// bits, and the exponent of a zero or an infinity.
TEST(CheckDeath, PreconditionsOfTheArithmeticAreCheckedInEveryBuild) {
    volatile std::uint64_t high = 1ULL << 63;
    std::uint64_t remainder = 0;
    EXPECT_DEATH(divide128(high, 0, 1ULL << 63, remainder),
                 "internal check failed: high < divisor");
    volatile std::uint64_t unnormalizedDivisor = 3;
    EXPECT_DEATH(divide128(0, 0, unnormalizedDivisor, remainder),
                 "internal check failed: high < divisor");
    EXPECT_DEATH(exponentOf(ExtendedZero), "internal check failed: isFinite");
    EXPECT_DEATH(exponentOf(ExtendedInfinity), "internal check failed: isFinite");
    // A zero significand under a non-zero exponent field is zero too.
    EXPECT_DEATH(exponentOf(makeExtended(false, 0x3FFF, 0)), "internal check failed: isFinite");
}

// A pseudo-zero (exponent field not zero, significand zero) as an operand of
// each operation: the check, never a shift by 64 (which the sanitizers
// report as undefined) nor a result.
TEST(CheckDeath, PseudoZeroOperandsFailTheirCheck) {
    const Extended one = ExtendedOne;
    for (std::uint16_t field : {0x3FFF, 0x8001}) {
        const Extended pseudoZero{0, field};
        ArithFlags flags = 0;
        constexpr const char* Failed = "internal check failed: u.sig != 0";
        EXPECT_DEATH(add(pseudoZero, one, flags), Failed) << field;
        EXPECT_DEATH(sub(one, pseudoZero, flags), Failed) << field;
        EXPECT_DEATH(mul(pseudoZero, one, flags), Failed) << field;
        EXPECT_DEATH(div(one, pseudoZero, flags), Failed) << field;
        EXPECT_DEATH(div(pseudoZero, one, flags), Failed) << field;
        EXPECT_DEATH(storeDouble(pseudoZero, flags), Failed) << field;
        EXPECT_DEATH(roundToInt64(pseudoZero, flags), Failed) << field;
    }
}

#if !defined(NDEBUG)
// The store's bounds, a standard assert: seen where assert is on.
TEST(CheckDeath, StoreIndexOutOfRangeStopsWhereAssertIsOn) {
    static Matrix matrix{};
    volatile int row = MaxOrder + 1;
    EXPECT_DEATH(matrix(row, 1) = 1.0, "");
    volatile int index = 0;
    static Vector vector{};
    EXPECT_DEATH(vector(index) = 1.0, "");
}
#endif
#endif

} // namespace
} // namespace gauss
