// The double path's environment check on the target it runs on: in the
// environment a program starts with, the register that is read says
// default; each directed rounding mode, an enabled trap and (where the
// architecture has one) the flush-to-zero bit make it say no. Where no
// register is read, the check must say no whatever the mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "solver/float_environment.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <xmmintrin.h>
#endif

namespace gauss::update {
namespace {

bool registerIsRead() {
    const std::string name = environmentRegisterName();
    return name != "none" && name != "fixed";
}

// Whether a double sum rounds upward now: 1 + 2^-60 is 1 to nearest and the
// next double above 1 upward.
__attribute__((noinline)) bool sumRoundsUp() {
    volatile double one = 1.0, tiny = 0x1p-60;
    const double sum = one + tiny;
    return sum != 1.0;
}

TEST(FloatEnvironment, DefaultAtStart) {
    std::printf("[environment] register %s, %s at start\n", environmentRegisterName(),
                environmentIsDefault() ? "default" : "refused");
    if (registerIsRead() || std::string(environmentRegisterName()) == "fixed") {
        EXPECT_TRUE(environmentIsDefault());
    } else {
        EXPECT_FALSE(environmentIsDefault());
    }
}

struct Mode {
    int mode;
    const char* name;
};

constexpr Mode DirectedModes[] = {
#if defined(FE_UPWARD)
    {FE_UPWARD, "upward"},
#endif
#if defined(FE_DOWNWARD)
    {FE_DOWNWARD, "downward"},
#endif
#if defined(FE_TOWARDZERO)
    {FE_TOWARDZERO, "toward zero"},
#endif
    {-1, nullptr},
};

TEST(FloatEnvironment, DirectedRoundingRefused) {
    int tried = 0;
    for (const Mode& mode : DirectedModes) {
        if (mode.name == nullptr) break;
        if (std::fesetround(mode.mode) != 0) {
            std::printf("[environment] the C library cannot set rounding %s here\n", mode.name);
            continue;
        }
        ++tried;
        const bool isDefault = environmentIsDefault();
        const bool roundsUp = sumRoundsUp();
        std::fesetround(FE_TONEAREST);
        EXPECT_FALSE(isDefault) << "rounding " << mode.name;
#if defined(FE_UPWARD)
        if (mode.mode == FE_UPWARD && registerIsRead()) {
            // The mode set must be the one the compiled arithmetic follows,
            // or reading this register proves nothing.
            EXPECT_TRUE(roundsUp) << "rounding upward does not reach the double sums";
        }
#if defined(__SOFTFP__)
        // Soft-float: the runtime library's sums ignore the mode the C
        // library set, which is why no register is read here.
        if (mode.mode == FE_UPWARD) {
            EXPECT_FALSE(roundsUp);
        }
#endif
#endif
        static_cast<void>(roundsUp);
    }
    EXPECT_EQ(environmentIsDefault(),
              registerIsRead() || std::string(environmentRegisterName()) == "fixed");
    if (registerIsRead()) {
        EXPECT_GT(tried, 0) << "no directed rounding mode could be set";
    }
}

#if defined(__GLIBC__)
TEST(FloatEnvironment, EnabledTrapRefused) {
    if (!registerIsRead()) GTEST_SKIP() << "no register read here";
    // glibc's extension; -1 where the architecture has no trap enables
    // (RISC-V) or the emulator does not keep them.
    if (feenableexcept(FE_DIVBYZERO) == -1) GTEST_SKIP() << "no trap enable here";
    const bool isDefault = environmentIsDefault();
    fedisableexcept(FE_DIVBYZERO);
    EXPECT_FALSE(isDefault);
    EXPECT_TRUE(environmentIsDefault());
}
#endif

// The flush-to-zero bit of each architecture that has one, set straight in
// its register: the C library has no call for it.
#if defined(__x86_64__) && defined(__GNUC__)
#define GAUSS_HAS_FLUSH_BIT 1
void setFlush(bool on, int which) {
    const unsigned bit = which == 0 ? 0x8000u : 0x0040u; // FTZ, then DAZ
    _mm_setcsr(on ? (_mm_getcsr() | bit) : (_mm_getcsr() & ~bit));
}
constexpr int FlushBits = 2;
#elif defined(__aarch64__) && defined(__GNUC__)
#define GAUSS_HAS_FLUSH_BIT 1
void setFlush(bool on, int) {
    std::uint64_t fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    fpcr = on ? (fpcr | (1ULL << 24)) : (fpcr & ~(1ULL << 24));
    __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
}
constexpr int FlushBits = 1;
#elif defined(__arm__) && defined(__ARM_FP) && defined(__GNUC__)
#define GAUSS_HAS_FLUSH_BIT 1
void setFlush(bool on, int) {
    std::uint32_t fpscr;
    __asm__ volatile("vmrs %0, fpscr" : "=r"(fpscr));
    fpscr = on ? (fpscr | (1u << 24)) : (fpscr & ~(1u << 24));
    __asm__ volatile("vmsr fpscr, %0" : : "r"(fpscr));
}
constexpr int FlushBits = 1;
#elif defined(__mips__) && defined(__mips_hard_float) && defined(__GNUC__)
#define GAUSS_HAS_FLUSH_BIT 1
void setFlush(bool on, int) {
    std::uint32_t fcsr;
    __asm__ volatile("cfc1 %0, $31" : "=r"(fcsr));
    fcsr = on ? (fcsr | (1u << 24)) : (fcsr & ~(1u << 24));
    __asm__ volatile("ctc1 %0, $31" : : "r"(fcsr));
}
constexpr int FlushBits = 1;
#elif defined(__powerpc64__) && defined(__GNUC__)
#define GAUSS_HAS_FLUSH_BIT 1
void setFlush(bool on, int) {
    // NI, the non-IEEE mode (bit 2), written with the whole register: qemu
    // ignores the single-bit mtfsb1 for it.
    double image;
    __asm__ volatile("mffs %0" : "=f"(image));
    std::uint64_t fpscr;
    std::memcpy(&fpscr, &image, sizeof fpscr);
    fpscr = on ? (fpscr | 0x4u) : (fpscr & ~std::uint64_t{0x4u});
    std::memcpy(&image, &fpscr, sizeof fpscr);
    __asm__ volatile("mtfsf 0xff, %0" : : "f"(image));
}
constexpr int FlushBits = 1;
#endif

#if defined(GAUSS_HAS_FLUSH_BIT)
TEST(FloatEnvironment, FlushToZeroRefused) {
    for (int which = 0; which < FlushBits; ++which) {
        setFlush(true, which);
        const bool isDefault = environmentIsDefault();
        setFlush(false, which);
        EXPECT_FALSE(isDefault) << "flush bit " << which;
        EXPECT_TRUE(environmentIsDefault()) << "flush bit " << which;
    }
}
#endif

} // namespace
} // namespace gauss::update
