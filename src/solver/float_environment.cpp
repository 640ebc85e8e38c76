// One block per architecture: the control register, and the bits of it that
// must hold their default for the double path.
#include "solver/float_environment.h"

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <xmmintrin.h>
#endif

namespace gauss::update {

#if defined(__x86_64__) && defined(__GNUC__)
bool environmentIsDefault() {
    // Exception masks all set, round to nearest, no flush to zero, no
    // denormals-are-zero; the status flags may be anything.
    return (_mm_getcsr() & 0xFFC0u) == 0x1F80u;
}
const char* environmentRegisterName() {
    return "mxcsr";
}
#elif defined(__aarch64__) && defined(__GNUC__)
bool environmentIsDefault() {
    std::uint64_t fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    // Round to nearest, no flush to zero, no trapped exception, and neither
    // the alternate handling nor input flushing.
    constexpr std::uint64_t Required =
        (3ULL << 22) | (1ULL << 24) | (0x9FULL << 8) | 0x7ULL; // RMode, FZ, traps, FIZ/AH/NEP
    return (fpcr & Required) == 0;
}
const char* environmentRegisterName() {
    return "fpcr";
}
#else
bool environmentIsDefault() {
    return false;
}
const char* environmentRegisterName() {
    return "none";
}
#endif

} // namespace gauss::update
