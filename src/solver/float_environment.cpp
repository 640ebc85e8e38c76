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
#elif defined(__s390x__) && defined(__GNUC__)
bool environmentIsDefault() {
    unsigned fpc;
    __asm__ volatile("efpc %0" : "=d"(fpc));
    // No exception enabled for a trap (the mask byte, top of the register)
    // and the binary rounding mode round to nearest (the low three bits);
    // this machine has no flush to zero.
    return (fpc & 0xFF000007u) == 0;
}
const char* environmentRegisterName() {
    return "fpc";
}
#elif defined(__wasm__)
// WebAssembly's f64 arithmetic always rounds to nearest, keeps subnormals
// and never traps: there is no register, and nothing to read.
bool environmentIsDefault() {
    return true;
}
const char* environmentRegisterName() {
    return "none (fixed by WebAssembly)";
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
