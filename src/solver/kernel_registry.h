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

namespace gauss::update {

// Each defined in its lanes file, only where that file builds it.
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

} // namespace gauss::update
