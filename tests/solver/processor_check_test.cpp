// The x86-64 processor check, given described processors in place of the
// real CPUID and XGETBV: each feature a kernel needs absent on its own, the
// OS's saved state cut short, leaves that lie beyond the highest one, and
// the features a kernel does not need present alone; then this machine's
// own answers, the C library's and the processor's, against each other and
// against the kernels the registry offers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "solver/kernel_registry.h"

namespace gauss {
namespace {

#if GAUSS_KERNELS_X86
using update::ProcessorDescription;

// The bits as the processor's manuals number them.
constexpr unsigned Sse3 = 1u << 0, Ssse3 = 1u << 9, Fma = 1u << 12, Sse41 = 1u << 19,
                   Sse42 = 1u << 20, Popcnt = 1u << 23, OsXsave = 1u << 27, Avx = 1u << 28,
                   F16c = 1u << 29;
constexpr unsigned Bmi1 = 1u << 3, Avx2 = 1u << 5, Bmi2 = 1u << 8, Avx512F = 1u << 16,
                   Avx512Dq = 1u << 17, Avx512Cd = 1u << 28, Avx512Bw = 1u << 30,
                   Avx512Vl = 1u << 31;
constexpr std::uint64_t X87State = 1, SseState = 2, YmmState = 4, OpmaskState = 0x20,
                        ZmmHigh256State = 0x40, Zmm16To31State = 0x80;

constexpr unsigned Leaf1All = Sse3 | Ssse3 | Fma | Sse41 | Sse42 | Popcnt | OsXsave | Avx | F16c;
constexpr unsigned Leaf7All =
    Bmi1 | Avx2 | Bmi2 | Avx512F | Avx512Dq | Avx512Cd | Avx512Bw | Avx512Vl;
constexpr std::uint64_t StateAll =
    X87State | SseState | YmmState | OpmaskState | ZmmHigh256State | Zmm16To31State;

// A processor with all of it, and the OS saving every register.
constexpr ProcessorDescription Full{0xD, Leaf1All, Leaf7All, StateAll};

struct Row {
    const char* what;
    ProcessorDescription processor;
    bool avx2, avx512;
};

constexpr ProcessorDescription without(unsigned leaf1, unsigned leaf7, std::uint64_t state) {
    return {Full.maxLeaf, Full.leaf1Ecx & ~leaf1, Full.leaf7Ebx & ~leaf7, Full.xcr0 & ~state};
}

const Row Rows[] = {
    {"everything", Full, true, true},
    {"a processor of AVX2 and FMA, no AVX-512",
     {0xD, Leaf1All, Bmi1 | Avx2 | Bmi2, X87State | SseState | YmmState},
     true,
     false},
    {"the SSE2 baseline alone", {0x1, 0, 0, 0}, false, false},
    {"no CPUID leaf 7, its bits left set", {0x6, Leaf1All, Leaf7All, StateAll}, false, false},
    // Each feature the AVX2 kernel needs, absent on its own (and so for the
    // AVX-512 kernel, which needs all of them).
    {"FMA absent", without(Fma, 0, 0), false, false},
    {"AVX absent", without(Avx, 0, 0), false, false},
    {"AVX2 absent, BMI1 present", without(0, Avx2, 0), false, false},
    {"OSXSAVE absent, XCR0 read as full", without(OsXsave, 0, 0), false, false},
    {"OSXSAVE set, the AVX state off in XCR0", without(0, 0, YmmState), false, false},
    {"OSXSAVE set, the SSE state off in XCR0", without(0, 0, SseState), false, false},
    {"OSXSAVE set, XCR0 only x87 and SSE",
     {0xD, Leaf1All, Leaf7All, X87State | SseState},
     false,
     false},
    {"AVX-512F and its state without AVX2", without(0, Avx2, 0), false, false},
    // What the AVX-512 kernel needs beyond that, absent on its own.
    {"AVX-512F absent, the other AVX-512 parts present", without(0, Avx512F, 0), true, false},
    {"the opmask state off in XCR0", without(0, 0, OpmaskState), true, false},
    {"the upper halves of ZMM0-15 off in XCR0", without(0, 0, ZmmHigh256State), true, false},
    {"ZMM16-31 off in XCR0", without(0, 0, Zmm16To31State), true, false},
    {"no AVX-512 state in XCR0 at all",
     without(0, 0, OpmaskState | ZmmHigh256State | Zmm16To31State), true, false},
    // Parts neither kernel needs: their absence changes nothing.
    {"no VL, DQ, BW or CD", without(0, Avx512Vl | Avx512Dq | Avx512Bw | Avx512Cd, 0), true, true},
    {"no BMI1, BMI2, F16C or POPCNT", without(F16c | Popcnt, Bmi1 | Bmi2, 0), true, true},
    {"no x87 state bit", without(0, 0, X87State), true, true},
};

TEST(ProcessorCheck, EachDescribedProcessorGetsTheKernelsItRuns) {
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.what);
        const update::X86Features features = update::featuresOf(row.processor);
        EXPECT_EQ(features.avx2, row.avx2);
        EXPECT_EQ(features.avx512, row.avx512);
    }
}

TEST(ProcessorCheck, TheCLibrarysAnswerIsTheProcessorsOwn) {
    const update::X86Features own = update::featuresOf(update::readProcessor());
    const update::X86Features kept = update::processorFeatures();
    std::printf("this processor: AVX2 and FMA %s, AVX-512F %s\n", own.avx2 ? "yes" : "no",
                own.avx512 ? "yes" : "no");
    EXPECT_EQ(kept.avx2, own.avx2);
    EXPECT_EQ(kept.avx512, own.avx512);
    ProcessorDescription library;
    if (!update::cLibraryDescription(library))
        GTEST_SKIP() << "the C library keeps no processor features here";
    const update::X86Features fromLibrary = update::featuresOf(library);
    EXPECT_EQ(fromLibrary.avx2, own.avx2);
    EXPECT_EQ(fromLibrary.avx512, own.avx512);
}

TEST(ProcessorCheck, TheRegistryOffersWhatTheCheckFinds) {
    const update::X86Features features = update::processorFeatures();
    EXPECT_EQ(update::kernelNamed("avx512") != nullptr, features.avx512);
    EXPECT_EQ(update::kernelNamed("avx2") != nullptr, features.avx2);
    EXPECT_NE(update::kernelNamed("sse2"), nullptr);
    // Best first: the widest the processor runs leads the list.
    const update::KernelList kernels = update::availableKernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_STREQ(kernels.kernels[0]->name, features.avx512 ? "avx512"
                                           : features.avx2 ? "avx2"
                                                           : "sse2");
}
#else
TEST(ProcessorCheck, OnlyOnX86) {
    GTEST_SKIP() << "no processor check on this target: its kernels always run";
}
#endif

} // namespace
} // namespace gauss
