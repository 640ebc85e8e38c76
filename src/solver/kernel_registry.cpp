// The list of kernels, the processor's features and the choice of the path.
#include "solver/kernel_registry.h"

#include <atomic>
#include <cstring>

#include "solver/float_environment.h"
#include "solver/update_path.h"

#if GAUSS_KERNELS_X86
#include <cpuid.h>
// The C library's header is C with a C++ guard that relies on GCC taking
// _Bool in C++; clang refuses it, so a clang build asks the processor.
#if defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define GAUSS_C_LIBRARY_CPU_FEATURES 1
#else
#define GAUSS_C_LIBRARY_CPU_FEATURES 0
#endif
#endif

namespace gauss::update {

#if GAUSS_KERNELS_X86
namespace {

// The bits the checks read.
constexpr unsigned Fma = 1u << 12, OsXsave = 1u << 27, Avx = 1u << 28; // CPUID 1, ecx
constexpr unsigned Avx2 = 1u << 5, Avx512F = 1u << 16;                 // CPUID 7.0, ebx
// XCR0: the SSE and AVX registers' state; the opmask registers' and the
// upper halves of ZMM0-15 and the whole of ZMM16-31.
constexpr std::uint64_t AvxState = 0x6, Avx512State = 0xE0;

} // namespace

X86Features featuresOf(const ProcessorDescription& processor) {
    // XCR0 means something only where OSXSAVE says the OS set it.
    const bool osSaves = (processor.leaf1Ecx & OsXsave) != 0;
    const std::uint64_t saved = osSaves ? processor.xcr0 : 0;
    const unsigned leaf7 = processor.maxLeaf >= 7 ? processor.leaf7Ebx : 0;
    const bool avx2 = (processor.leaf1Ecx & (Fma | Avx)) == (Fma | Avx) && (leaf7 & Avx2) != 0 &&
                      (saved & AvxState) == AvxState;
    const bool avx512 = avx2 && (leaf7 & Avx512F) != 0 && (saved & Avx512State) == Avx512State;
    return {avx2, avx512};
}

ProcessorDescription readProcessor() {
    ProcessorDescription processor{0, 0, 0, 0};
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return processor;
    processor.leaf1Ecx = ecx;
    processor.maxLeaf = __get_cpuid_max(0, nullptr);
    if (processor.maxLeaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        processor.leaf7Ebx = ebx;
    }
    // XGETBV faults where the OS has not enabled it.
    if ((processor.leaf1Ecx & OsXsave) != 0) {
        unsigned xcr0Low, xcr0High;
        __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
        processor.xcr0 = (static_cast<std::uint64_t>(xcr0High) << 32) | xcr0Low;
    }
    return processor;
}

bool cLibraryDescription(ProcessorDescription& processor) {
#if GAUSS_C_LIBRARY_CPU_FEATURES
    // The C library read CPUID and XGETBV once at start-up for its own
    // choice of string functions; its active bits are the features the OS
    // enables, each cleared where the OS does not save its registers. So
    // the state bits stand as saved, and a leaf the processor lacks reads
    // as zeros.
    processor.maxLeaf = 7;
    processor.leaf1Ecx = __x86_get_cpuid_feature_leaf(CPUID_INDEX_1)->active_array[2];
    processor.leaf7Ebx = __x86_get_cpuid_feature_leaf(CPUID_INDEX_7)->active_array[1];
    processor.xcr0 = AvxState | Avx512State;
    return true;
#else
    static_cast<void>(processor);
    return false;
#endif
}

namespace {

// The answer once asked (-1 before): the processor gives the same one to
// every thread, so two threads asking at once store the same value.
constinit std::atomic<int> featuresKnown{-1};

X86Features detectFeatures() {
    ProcessorDescription processor;
    if (!cLibraryDescription(processor)) processor = readProcessor();
    return featuresOf(processor);
}

} // namespace

X86Features processorFeatures() {
    int known = featuresKnown.load(std::memory_order_relaxed);
    if (known < 0) {
        const X86Features features = detectFeatures();
        known = (features.avx2 ? 1 : 0) | (features.avx512 ? 2 : 0);
        featuresKnown.store(known, std::memory_order_relaxed);
    }
    return {(known & 1) != 0, (known & 2) != 0};
}
#endif

namespace {

#if GAUSS_KERNELS_X86
bool processorHasAvx512() {
    return processorFeatures().avx512;
}
bool processorHasAvx2() {
    return processorFeatures().avx2;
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
    {&avx512Kernel, processorHasAvx512},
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

KernelList builtKernels() {
    KernelList list{};
    for (int k = 0; k < BuiltCount; ++k)
        list.kernels[list.count++] = Built[k].kernel;
    return list;
}

const Kernel* chooseKernel() {
    for (const Kernel* candidate : availableKernels())
        if (selfTest(*candidate)) return candidate;
    return nullptr;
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
        kernel = chooseKernel();
        if (kernel == nullptr) kernel = &ExactPath;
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
