// One block per architecture: the control register read, and its value put
// to that architecture's verdict (float_environment.h).
#include "solver/float_environment.h"

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <xmmintrin.h>
#endif

namespace gauss::update {

#if defined(__x86_64__) && defined(__GNUC__)
bool environmentIsDefault() {
    return registers::mxcsrIsDefault(_mm_getcsr());
}
const char* environmentRegisterName() {
    return "mxcsr";
}
#elif defined(__aarch64__) && defined(__GNUC__)
bool environmentIsDefault() {
    std::uint64_t fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    return registers::fpcrIsDefault(fpcr);
}
const char* environmentRegisterName() {
    return "fpcr";
}
#elif defined(__arm__) && defined(__ARM_FP) && defined(__GNUC__)
bool environmentIsDefault() {
    std::uint32_t fpscr;
    __asm__ volatile("vmrs %0, fpscr" : "=r"(fpscr));
    return registers::armFpscrIsDefault(fpscr);
}
const char* environmentRegisterName() {
    return "fpscr";
}
#elif defined(__arm__) && defined(__SOFTFP__)
// Soft-float ARM (armel): every double operation is a call into the
// compiler's runtime library, which has no rounding mode to read and ignores
// the VFP register that the C library's fesetround may set. Nothing tells
// this code what the arithmetic does, and a double path of library calls
// would not beat the integer path anyway: refused.
bool environmentIsDefault() {
    return false;
}
const char* environmentRegisterName() {
    return "none";
}
#elif defined(__s390x__) && defined(__GNUC__)
bool environmentIsDefault() {
    std::uint32_t fpc;
    __asm__ volatile("efpc %0" : "=d"(fpc));
    return registers::fpcIsDefault(fpc);
}
const char* environmentRegisterName() {
    return "fpc";
}
#elif defined(__mips__) && defined(__mips_hard_float) && defined(__GNUC__)
bool environmentIsDefault() {
    std::uint32_t fcsr;
    __asm__ volatile("cfc1 %0, $31" : "=r"(fcsr));
    return registers::fcsrIsDefault(fcsr);
}
const char* environmentRegisterName() {
    return "fcsr";
}
#elif defined(__powerpc64__) && defined(__GNUC__)
bool environmentIsDefault() {
    double image;
    __asm__ volatile("mffs %0" : "=f"(image));
    std::uint64_t fpscr;
    __builtin_memcpy(&fpscr, &image, sizeof fpscr);
    return registers::powerFpscrIsDefault(fpscr);
}
const char* environmentRegisterName() {
    return "fpscr";
}
#elif defined(__riscv) && defined(__riscv_flen) && __riscv_flen >= 64 && defined(__GNUC__)
bool environmentIsDefault() {
    unsigned long frm;
    __asm__ volatile("frrm %0" : "=r"(frm));
    return registers::frmIsDefault(static_cast<std::uint32_t>(frm));
}
const char* environmentRegisterName() {
    return "frm";
}
#elif defined(__wasm__)
// WebAssembly has no floating-point environment: every operation rounds to
// nearest even, keeps subnormals and never traps, by the instruction set's
// definition. There is nothing to read, and it is always the default.
bool environmentIsDefault() {
    return true;
}
const char* environmentRegisterName() {
    return "fixed";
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
