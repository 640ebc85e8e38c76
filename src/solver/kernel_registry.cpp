// The list of kernels, the processor's features and the choice of the path.
#include "solver/kernel_registry.h"

#include <atomic>
#include <cstring>

#include "solver/float_environment.h"
#include "solver/update_path.h"

#if GAUSS_KERNELS_X86
#include <cpuid.h>
#endif

namespace gauss::update {
namespace {

#if GAUSS_KERNELS_X86
// AVX2 and FMA in the processor, and the operating system saving the AVX
// registers.
bool detectAvx2() {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    constexpr unsigned Fma = 1u << 12, OsXsave = 1u << 27, Avx = 1u << 28;
    if ((ecx & (Fma | OsXsave | Avx)) != (Fma | OsXsave | Avx)) return false;
    unsigned xcr0Low, xcr0High;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & 6u) != 6u) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & (1u << 5)) != 0;
}

// The answer once asked (-1 before): the processor gives the same one to
// every thread, so two threads asking at once store the same value.
constinit std::atomic<int> avx2Known{-1};

bool processorHasAvx2() {
    int known = avx2Known.load(std::memory_order_relaxed);
    if (known < 0) {
        known = detectAvx2() ? 1 : 0;
        avx2Known.store(known, std::memory_order_relaxed);
    }
    return known != 0;
}
#endif

bool always() {
    return true;
}

struct Entry {
    const Kernel* kernel;
    bool (*runsHere)();
};

// Best first. The scalar kernel ends every list: where a vector form always
// runs it is never chosen, but it is built and tested there as well.
constexpr Entry Built[] = {
#if GAUSS_KERNELS_X86
    {&avx2Kernel, processorHasAvx2},
    {&sse2Kernel, always},
#endif
#if GAUSS_KERNELS_NEON
    {&neonKernel, always},
#endif
#if GAUSS_KERNELS_SIMD128
    {&simd128Kernel, always},
#endif
#if GAUSS_DOUBLE_KERNELS
    {&scalarKernel, always},
#endif
    {nullptr, always},
};
constexpr int BuiltCount = static_cast<int>(sizeof Built / sizeof Built[0]) - 1;
static_assert(BuiltCount <= KernelList::Capacity);

// The kernel once chosen; Unchosen until the first solve asks.
const Kernel ExactPath{"exact", nullptr, nullptr, nullptr, nullptr, nullptr};
const Kernel Unchosen{"unchosen", nullptr, nullptr, nullptr, nullptr, nullptr};
std::atomic<const Kernel*> chosen{&Unchosen};

} // namespace

KernelList availableKernels() {
    KernelList list{};
    for (int k = 0; k < BuiltCount; ++k)
        if (Built[k].runsHere()) list.kernels[list.count++] = Built[k].kernel;
    return list;
}

const Kernel* kernelNamed(const char* name) {
    for (const Kernel* kernel : availableKernels())
        if (std::strcmp(kernel->name, name) == 0) return kernel;
    return nullptr;
}

const Kernel* activeKernel() {
    if (!environmentIsDefault()) return nullptr;
    const Kernel* kernel = chosen.load(std::memory_order_acquire);
    if (kernel == &Unchosen) {
        kernel = &ExactPath;
        for (const Kernel* candidate : availableKernels()) {
            if (selfTest(*candidate)) {
                kernel = candidate;
                break;
            }
        }
        chosen.store(kernel, std::memory_order_release);
    }
    return kernel == &ExactPath ? nullptr : kernel;
}

bool pinKernel(const char* name) {
    const Kernel* kernel = std::strcmp(name, ExactPath.name) == 0 ? &ExactPath : kernelNamed(name);
    if (kernel == nullptr || (kernel != &ExactPath && !selfTest(*kernel))) return false;
    chosen.store(kernel, std::memory_order_release);
    return true;
}

} // namespace gauss::update

namespace gauss {

const char* updatePathName() {
    const update::Kernel* kernel = update::activeKernel();
    return kernel != nullptr ? kernel->name : "exact";
}

} // namespace gauss
