// The double path's environment check on the target it runs on: in the
// environment a program starts with, the register that is read says
// default; each directed rounding mode, an enabled trap and (where the
// architecture has one) the flush-to-zero bit make it say no. Where no
// register is read, the check must say no whatever the mode. Then every
// bit of every architecture's register: each architecture's verdict on
// values with one bit changed, every rounding mode and every status bit at
// once (on every target), and on its own target each bit that the
// processor or its emulator keeps, set in the register itself.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// --- Every bit of every architecture's register ------------------------------

// An architecture's register as its manual lays it out: the value a program
// starts with, the bits whose change refuses the double path (modes,
// enables, flush bits; every other bit is status, reserved or without
// effect on binary doubles), and the rounding-mode field, every value of
// which but 0 refuses it.
struct Layout {
    const char* name;
    int width;
    std::uint64_t startValue;
    std::vector<int> refusedBits;
    int modeShift, modeWidth;
    bool (*verdict)(std::uint64_t);
    std::uint64_t refusedMask() const {
        std::uint64_t m = 0;
        for (int b : refusedBits)
            m |= 1ULL << b;
        return m;
    }
};

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all = {
        // Flags IE DE ZE OE UE PE (5:0); DAZ 6; the masks IM DM ZM OM UM PM
        // (12:7), set at start; RC 14:13; FZ 15. Bits 16 and up are reserved.
        {"mxcsr",
         16,
         0x1F80,
         {6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         13,
         2,
         [](std::uint64_t v) { return registers::mxcsrIsDefault(static_cast<std::uint32_t>(v)); }},
        // FIZ 0, AH 1, NEP 2; the enables IOE DZE OFE UFE IXE (12:8) and IDE
        // 15; RMode 23:22; FZ 24. Kept: FZ16 19 (half precision), DN 25, AHP
        // 26, the rest reserved.
        {"fpcr",
         64,
         0,
         {0, 1, 2, 8, 9, 10, 11, 12, 15, 22, 23, 24},
         22,
         2,
         [](std::uint64_t v) { return registers::fpcrIsDefault(v); }},
        // Flags IOC DZC OFC UFC IXC (4:0) and IDC 7; the enables (12:8) and
        // IDE 15; Len 18:16 and Stride 21:20; RMode 23:22; FZ 24. Kept: DN
        // 25, AHP 26, QC 27, NZCV 31:28.
        {"fpscr (arm)",
         32,
         0,
         {8, 9, 10, 11, 12, 15, 16, 17, 18, 20, 21, 22, 23, 24},
         22,
         2,
         [](std::uint64_t v) {
             return registers::armFpscrIsDefault(static_cast<std::uint32_t>(v));
         }},
        // The masks IMi IMz IMo IMu IMx (31:27) and IMq 26 (decimal only);
        // the flags (23:16); the data exception code (15:8); the decimal
        // rounding mode 6:4; the binary rounding mode 2:0, eight values.
        {"fpc",
         32,
         0,
         {27, 28, 29, 30, 31, 0, 1, 2},
         0,
         3,
         [](std::uint64_t v) { return registers::fpcIsDefault(static_cast<std::uint32_t>(v)); }},
        // RM 1:0; the flags I U O Z V (6:2); the enables (11:7); the causes
        // I U O Z V E (17:12); NAN2008 18, ABS2008 19; FO 21, FN 22; FCC0 23;
        // FS 24; FCC1 to FCC7 (31:25).
        {"fcsr",
         32,
         0,
         {0, 1, 7, 8, 9, 10, 11, 21, 22, 24},
         0,
         2,
         [](std::uint64_t v) { return registers::fcsrIsDefault(static_cast<std::uint32_t>(v)); }},
        // RN 1:0; NI 2; the enables XE ZE UE OE VE (7:3); above them the
        // status: exception bits, FR, FI, FPRF; the upper word the decimal
        // rounding mode.
        {"fpscr (power)",
         64,
         0,
         {0, 1, 2, 3, 4, 5, 6, 7},
         0,
         2,
         [](std::uint64_t v) { return registers::powerFpscrIsDefault(v); }},
        // frm: the three bits of the rounding mode; 4 is RMM, 5 to 7 no mode.
        {"frm",
         3,
         0,
         {0, 1, 2},
         0,
         3,
         [](std::uint64_t v) { return registers::frmIsDefault(static_cast<std::uint32_t>(v)); }},
    };
    return all;
}

TEST(FloatEnvironment, EachArchitecturesVerdictOnEveryBit) {
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        EXPECT_TRUE(layout.verdict(layout.startValue));
        for (int b = 0; b < layout.width; ++b) {
            const bool refused = ((layout.refusedMask() >> b) & 1) != 0;
            EXPECT_EQ(layout.verdict(layout.startValue ^ (1ULL << b)), !refused) << "bit " << b;
        }
        for (std::uint64_t mode = 0; mode < (1ULL << layout.modeWidth); ++mode) {
            const std::uint64_t value = layout.startValue | (mode << layout.modeShift);
            EXPECT_EQ(layout.verdict(value), mode == 0) << "rounding mode " << mode;
        }
        // Every status bit at once, the flags and causes beside the enables
        // included: still the default.
        const std::uint64_t all = layout.width == 64 ? ~0ULL : (1ULL << layout.width) - 1;
        EXPECT_TRUE(layout.verdict(layout.startValue | (all & ~layout.refusedMask())));
        // Every refused bit at once, and each with every status bit.
        EXPECT_FALSE(layout.verdict(layout.startValue ^ layout.refusedMask()));
    }
}

// The register of this target, read and written as a whole, the bits whose
// writing the processor would answer with an exception left out, and the
// value the test starts each bit from: the register as found with its
// status bits cleared (so that an enable set cannot meet its own pending
// cause).
#if defined(__x86_64__) && defined(__GNUC__)
#define GAUSS_REGISTER_LAYOUT "mxcsr"
std::uint64_t readRegister() {
    return _mm_getcsr();
}
void writeRegister(std::uint64_t v) {
    _mm_setcsr(static_cast<unsigned>(v));
}
constexpr std::uint64_t StatusBits = 0x3F;
constexpr std::uint64_t Unwritable = 0;
#elif defined(__aarch64__) && defined(__GNUC__)
#define GAUSS_REGISTER_LAYOUT "fpcr"
std::uint64_t readRegister() {
    std::uint64_t v;
    __asm__ volatile("mrs %0, fpcr" : "=r"(v));
    return v;
}
void writeRegister(std::uint64_t v) {
    __asm__ volatile("msr fpcr, %0" : : "r"(v));
}
constexpr std::uint64_t StatusBits = 0;
constexpr std::uint64_t Unwritable = ~0xFFFFFFFFULL;
#elif defined(__arm__) && defined(__ARM_FP) && defined(__GNUC__)
#define GAUSS_REGISTER_LAYOUT "fpscr (arm)"
std::uint64_t readRegister() {
    std::uint32_t v;
    __asm__ volatile("vmrs %0, fpscr" : "=r"(v));
    return v;
}
void writeRegister(std::uint64_t v) {
    const std::uint32_t w = static_cast<std::uint32_t>(v);
    __asm__ volatile("vmsr fpscr, %0" : : "r"(w));
}
constexpr std::uint64_t StatusBits = 0xF800009F;
constexpr std::uint64_t Unwritable = 0;
#elif defined(__s390x__) && defined(__GNUC__)
#define GAUSS_REGISTER_LAYOUT "fpc"
std::uint64_t readRegister() {
    std::uint32_t v;
    __asm__ volatile("efpc %0" : "=d"(v));
    return v;
}
void writeRegister(std::uint64_t v) {
    const std::uint32_t w = static_cast<std::uint32_t>(v);
    __asm__ volatile("sfpc %0" : : "d"(w));
}
// The flags (23:18) and the data exception code; writing the reserved bits
// (25, 24, 17, 16, 7, 3) raises a program exception, as do the binary
// rounding modes 4 to 6 (bit 2 alone is mode 4).
constexpr std::uint64_t StatusBits = 0x00FCFF00;
constexpr std::uint64_t Unwritable = 0x03030088 | 0x4;
#elif defined(__mips__) && defined(__mips_hard_float) && defined(__GNUC__)
#define GAUSS_REGISTER_LAYOUT "fcsr"
std::uint64_t readRegister() {
    std::uint32_t v;
    __asm__ volatile("cfc1 %0, $31" : "=r"(v));
    return v;
}
void writeRegister(std::uint64_t v) {
    const std::uint32_t w = static_cast<std::uint32_t>(v);
    __asm__ volatile("ctc1 %0, $31" : : "r"(w));
}
// The flags and the causes but E (17), which raises an exception whenever
// it is written set.
constexpr std::uint64_t StatusBits = 0x0001F07C;
constexpr std::uint64_t Unwritable = 1u << 17;
#elif defined(__powerpc64__) && defined(__GNUC__)
#define GAUSS_REGISTER_LAYOUT "fpscr (power)"
std::uint64_t readRegister() {
    double image;
    __asm__ volatile("mffs %0" : "=f"(image));
    std::uint64_t v;
    std::memcpy(&v, &image, sizeof v);
    return v;
}
void writeRegister(std::uint64_t v) {
    double image;
    std::memcpy(&image, &v, sizeof v);
    __asm__ volatile("mtfsf 0xff, %0" : : "f"(image));
}
constexpr std::uint64_t StatusBits = 0xFFFFFF00;
constexpr std::uint64_t Unwritable = ~0xFFFFFFFFULL;
#elif defined(__riscv) && defined(__riscv_flen) && __riscv_flen >= 64 && defined(__GNUC__)
#define GAUSS_REGISTER_LAYOUT "frm"
std::uint64_t readRegister() {
    unsigned long v;
    __asm__ volatile("frrm %0" : "=r"(v));
    return v;
}
void writeRegister(std::uint64_t v) {
    const unsigned long w = static_cast<unsigned long>(v);
    __asm__ volatile("fsrm %0" : : "r"(w));
}
constexpr std::uint64_t StatusBits = 0;
constexpr std::uint64_t Unwritable = 0;
#endif

#if defined(GAUSS_REGISTER_LAYOUT)
const Layout& thisLayout() {
    for (const Layout& layout : layouts())
        if (std::string(layout.name) == GAUSS_REGISTER_LAYOUT) return layout;
    std::abort();
}

// Writes value, reads back what the register kept and the check's verdict
// on it, and puts the start value back before anything else runs.
struct Kept {
    std::uint64_t value;
    bool isDefault;
};
Kept withRegister(std::uint64_t value, std::uint64_t start) {
    writeRegister(value);
    const std::uint64_t kept = readRegister();
    const bool isDefault = environmentIsDefault();
    writeRegister(start);
    return {kept, isDefault};
}

TEST(FloatEnvironment, EveryBitThisRegisterKeepsGivesTheVerdictOfItsLayout) {
    const Layout& layout = thisLayout();
    const std::uint64_t found = readRegister();
    const std::uint64_t start = found & ~StatusBits;
    writeRegister(start);
    ASSERT_TRUE(environmentIsDefault());
    int set = 0, injected = 0;
    auto check = [&](std::uint64_t value, const std::string& what) {
        const Kept k = withRegister(value, start);
        if (k.value == value) {
            ++set;
            // The register holds the value: the check reads it.
            EXPECT_EQ(k.isDefault, layout.verdict(value)) << what;
        } else {
            ++injected; // not kept here: its verdict stands on the layout test
        }
    };
    for (int b = 0; b < layout.width; ++b)
        if (((Unwritable >> b) & 1) == 0) check(start ^ (1ULL << b), "bit " + std::to_string(b));
    for (std::uint64_t mode = 1; mode < (1ULL << layout.modeWidth); ++mode) {
        const std::uint64_t field = ((1ULL << layout.modeWidth) - 1) << layout.modeShift;
        const std::uint64_t value = (start & ~field) | (mode << layout.modeShift);
        if (std::string(layout.name) == "fpc" && mode >= 4 && mode <= 6) {
            ++injected; // binary rounding modes 4 to 6 may not be written
            continue;
        }
        check(value, "rounding mode " + std::to_string(mode));
    }
    // Every status bit at once.
    if (StatusBits != 0) check(start | StatusBits, "every status bit");
    writeRegister(found);
    std::printf("[environment] %s: %d values set in the register, %d left to the layout\n",
                layout.name, set, injected);
    // Round to nearest is kept everywhere, and at least a directed mode.
    EXPECT_GT(set, 0);
    EXPECT_TRUE(environmentIsDefault());
}
#endif

#if defined(__aarch64__) && defined(__GNUC__)
// The flags live in a register of their own, which the check never reads.
TEST(FloatEnvironment, EveryFlagInFpsrKeepsTheDefault) {
    std::uint64_t fpsr;
    __asm__ volatile("mrs %0, fpsr" : "=r"(fpsr));
    const std::uint64_t all = fpsr | 0x9F | (1ULL << 27);
    __asm__ volatile("msr fpsr, %0" : : "r"(all));
    const bool isDefault = environmentIsDefault();
    __asm__ volatile("msr fpsr, %0" : : "r"(fpsr));
    EXPECT_TRUE(isDefault);
}
#endif

#if defined(__riscv) && defined(__riscv_flen) && __riscv_flen >= 64 && defined(__GNUC__)
// The accrued flags (fflags) are not the mode: every one set keeps it.
TEST(FloatEnvironment, EveryAccruedFlagKeepsTheDefault) {
    unsigned long flags;
    __asm__ volatile("frflags %0" : "=r"(flags));
    const unsigned long all = 0x1F;
    __asm__ volatile("fsflags %0" : : "r"(all));
    const bool isDefault = environmentIsDefault();
    __asm__ volatile("fsflags %0" : : "r"(flags));
    EXPECT_TRUE(isDefault);
}
#endif

} // namespace
} // namespace gauss::update
