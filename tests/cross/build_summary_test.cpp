// What this build computes with, as the running program sees it: byte order,
// pointer width, how the compiler evaluates double expressions, the
// arithmetic form compiled into the libraries, the update path taken and the
// floating-point register read for it. The test prints one summary for the
// build log, and fails where the path is not the one cmake/targets.txt gives
// this target (GAUSS_EXPECTED_UPDATE_PATH) or one the target cannot honour.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "arith/extended.h"
#include "solver/float_environment.h"
#include "solver/update_path.h"

namespace gauss {
namespace {

bool littleEndianInMemory() {
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Whether a double sum keeps bits that a double cannot hold (x87 code, where
// FLT_EVAL_METHOD is 2): 1 + 2^-60 seen at long double precision.
__attribute__((noinline)) bool doubleSumKeepsExcessPrecision() {
    volatile double one = 1.0, tiny = 0x1p-60;
    const long double sum = one + tiny;
    return sum != 1.0L;
}

// Whether PATH is one of the "|"-separated alternatives of EXPECTED.
bool oneOf(const std::string& path, const std::string& expected) {
    for (std::size_t start = 0;;) {
        const std::size_t bar = expected.find('|', start);
        if (expected.compare(start, bar - start, path) == 0) return true;
        if (bar == std::string::npos) return false;
        start = bar + 1;
    }
}

TEST(BuildSummary, PathsOfThisTarget) {
    const bool little = littleEndianInMemory();
    const bool excess = doubleSumKeepsExcessPrecision();
    const std::string path = updatePathName();
    const std::string environment = update::environmentRegisterName();
    std::printf("[build] %s | %s | %s | %u-bit | %s | %s | %s | FLT_EVAL_METHOD %d, long double of "
                "%d significand bits\n",
                GAUSS_TARGET_NAME, GAUSS_TARGET_SYSTEM, little ? "little-endian" : "big-endian",
                static_cast<unsigned>(sizeof(void*) * 8), wideStepsName(), path.c_str(),
                environment.c_str(), static_cast<int>(FLT_EVAL_METHOD), LDBL_MANT_DIG);

    EXPECT_EQ(little, std::endian::native == std::endian::little);
    EXPECT_EQ(excess, FLT_EVAL_METHOD == 2);
#if defined(__SIZEOF_INT128__)
    EXPECT_STREQ(wideStepsName(), "128-bit integers");
#else
    EXPECT_STREQ(wideStepsName(), "32-bit halves");
#endif
    EXPECT_TRUE(oneOf(path, GAUSS_EXPECTED_UPDATE_PATH))
        << path << ", where cmake/targets.txt gives " << GAUSS_EXPECTED_UPDATE_PATH;
    // The double path needs double sums rounded to double and an environment
    // known to be the default, whatever the table says.
    if (excess || FLT_EVAL_METHOD != 0 || environment == "none") {
        EXPECT_EQ(path, "exact");
    }
}

} // namespace
} // namespace gauss
