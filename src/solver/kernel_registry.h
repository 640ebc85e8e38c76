// The double kernels: which ones this target builds, which of them this
// processor runs, and the one the solver uses now.
#pragma once

#include "solver/row_update.h"

// The kernels built per target: the vector forms where the architecture has
// them, the scalar form wherever double arithmetic is as written.
#if GAUSS_DOUBLE_KERNELS && defined(__x86_64__)
#define GAUSS_KERNELS_X86 1
#else
#define GAUSS_KERNELS_X86 0
#endif
#if GAUSS_DOUBLE_KERNELS && defined(__aarch64__)
#define GAUSS_KERNELS_NEON 1
#else
#define GAUSS_KERNELS_NEON 0
#endif
#if GAUSS_DOUBLE_KERNELS && defined(__wasm_simd128__)
#define GAUSS_KERNELS_SIMD128 1
#else
#define GAUSS_KERNELS_SIMD128 0
#endif

#include <cstdint>

namespace gauss::update {

// The widest lane policy of any target (AVX-512's eight doubles): the
// self-test's rows hold two of its vectors and a tail, so that every width
// built anywhere meets whole vectors, more than one, and every tail length.
inline constexpr int WidestLanes = 8;

// Each defined in its lanes file, only where that file builds it.
extern const Kernel avx512Kernel;
extern const Kernel avx2Kernel;
extern const Kernel sse2Kernel;
extern const Kernel neonKernel;
extern const Kernel simd128Kernel;
extern const Kernel scalarKernel;

// The kernels built for this target that this processor runs, best first.
// A plain value: nothing here needs a guarded static, whose guard would
// bring the C++ runtime library into every run of the program.
struct KernelList {
    static constexpr int Capacity = 4;
    const Kernel* kernels[Capacity];
    int count;
    const Kernel* const* begin() const { return kernels; }
    const Kernel* const* end() const { return kernels + count; }
    bool empty() const { return count == 0; }
};
KernelList availableKernels();
// Every kernel built for this target, whether this processor runs it or not.
KernelList builtKernels();

// The available kernel of that name, or null.
const Kernel* kernelNamed(const char* name);

// The kernel the solver uses now: the best available one, when the
// floating-point environment is round to nearest with no flush to zero,
// denormals kept and exceptions masked, and its self-test has passed (run
// once per kernel). Null: the exact path.
const Kernel* activeKernel();

// For test programs that run whole dialogues under one kernel (the program
// itself never calls it): every later solve takes the named available
// kernel, or the exact path for "exact", where the environment is the
// default one. False, changing nothing, for a kernel this processor does not
// run or whose self-test fails.
bool pinKernel(const char* name);

// Runs the kernel on fixed cases, among them cases that only a sound
// two-sum and a sound product error decide, against the exact path.
bool selfTest(const Kernel& kernel);

// The first choice itself, as activeKernel makes it once: the best available
// kernel that passes its self-test, or null. Nothing is kept.
const Kernel* chooseKernel();

#if GAUSS_KERNELS_X86
// What CPUID and XGETBV tell of the processor, as far as the kernels' checks
// read it.
struct ProcessorDescription {
    unsigned maxLeaf;   // CPUID 0: the highest leaf
    unsigned leaf1Ecx;  // CPUID 1: FMA, OSXSAVE, AVX
    unsigned leaf7Ebx;  // CPUID 7.0: AVX2, AVX-512F
    std::uint64_t xcr0; // XGETBV 0, where OSXSAVE is set: the state the OS saves
};

// The x86-64 kernels beyond the baseline that a processor so described runs.
struct X86Features {
    bool avx2;   // AVX2 and FMA, the AVX state saved
    bool avx512; // all of that, AVX-512F, and the opmask and ZMM state saved
};
X86Features featuresOf(const ProcessorDescription& processor);

// The processor as its own CPUID and XGETBV describe it.
ProcessorDescription readProcessor();

// The processor as the C library found it at start-up, where the C library
// keeps the features the OS enables (false elsewhere).
bool cLibraryDescription(ProcessorDescription& processor);

// This processor's features, read once: the C library's where it keeps
// them, the processor's own otherwise.
X86Features processorFeatures();
#endif

} // namespace gauss::update
