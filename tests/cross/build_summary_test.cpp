// What this build computes with, as the running program sees it: byte order,
// pointer width, how the compiler evaluates double expressions, and the
// arithmetic path compiled into the libraries. The test prints one summary
// for the build log and fails where the libraries took a path the target
// cannot honour.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "arith/extended.h"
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

TEST(BuildSummary, PathsOfThisTarget) {
    const bool little = littleEndianInMemory();
    const bool excess = doubleSumKeepsExcessPrecision();
    std::printf("[build] %s: %s, %u-bit pointers, FLT_EVAL_METHOD %d (%s), long double of %d "
                "significand bits\n",
                GAUSS_TARGET_NAME, little ? "little-endian" : "big-endian",
                static_cast<unsigned>(sizeof(void*) * 8), static_cast<int>(FLT_EVAL_METHOD),
                excess ? "double sums keep excess precision" : "double sums rounded to double",
                LDBL_MANT_DIG);
    std::printf("[build] %s: extended arithmetic on %s\n", GAUSS_TARGET_NAME, wideStepsName());
    std::printf("[build] %s: solver updates on the %s path\n", GAUSS_TARGET_NAME, updatePathName());

    EXPECT_EQ(little, std::endian::native == std::endian::little);
    EXPECT_EQ(excess, FLT_EVAL_METHOD == 2);
#if defined(__SIZEOF_INT128__)
    EXPECT_STREQ(wideStepsName(), "128-bit integers");
#else
    EXPECT_STREQ(wideStepsName(), "32-bit halves");
#endif
    // The double path needs double sums rounded to double: none where the
    // compiler keeps excess precision; the vector kernels where the target
    // has one, the scalar kernel elsewhere.
    const std::string path = updatePathName();
    if (excess || FLT_EVAL_METHOD != 0) {
        EXPECT_EQ(path, "exact");
    }
#if defined(__x86_64__)
    EXPECT_TRUE(path == "avx2" || path == "sse2") << path;
#elif defined(__aarch64__)
    EXPECT_EQ(path, "neon");
#elif defined(__i386__)
    EXPECT_EQ(path, "exact");
#elif defined(__wasm_simd128__)
    EXPECT_EQ(path, "simd128");
#else
    EXPECT_EQ(path, "scalar");
#endif
}

} // namespace
} // namespace gauss
