// One block per architecture: the control register, and the bits of it that
// must hold their default for the double path. The status (sticky flag) bits
// may be anything on every target; only the mode and enable bits count.
#include "solver/float_environment.h"

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <xmmintrin.h>
#endif

namespace gauss::update {

#if defined(__x86_64__) && defined(__GNUC__)
bool environmentIsDefault() {
    // Exception masks all set, round to nearest, no flush to zero, no
    // denormals-are-zero.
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
#elif defined(__arm__) && defined(__ARM_FP) && defined(__GNUC__)
bool environmentIsDefault() {
    std::uint32_t fpscr;
    __asm__ volatile("vmrs %0, fpscr" : "=r"(fpscr));
    // RMode (23:22) nearest, FZ (24) off, no trap enabled (IDE 15, IXE to
    // IOE 12:8), and the short-vector Len (18:16) and Stride (21:20) zero:
    // with either set, every VFP operation would act on several registers.
    constexpr std::uint32_t Required = (3u << 22) | (1u << 24) | 0x9F00u | (0x37u << 16);
    return (fpscr & Required) == 0;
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
    // The five IEEE exception masks (the top byte's bits 31:27) clear, and
    // the binary rounding mode (2:0) round to nearest. Binary floating point
    // here has no flush-to-zero mode.
    constexpr std::uint32_t Required = 0xF8000000u | 0x7u;
    return (fpc & Required) == 0;
}
const char* environmentRegisterName() {
    return "fpc";
}
#elif defined(__mips__) && defined(__mips_hard_float) && defined(__GNUC__)
bool environmentIsDefault() {
    std::uint32_t fcsr;
    __asm__ volatile("cfc1 %0, $31" : "=r"(fcsr));
    // RM (1:0) nearest, no exception enabled (11:7), and FS (24), with the
    // FO (21) and FN (22) that some implementations add to it, off: FS
    // flushes subnormal results to zero. The NaN2008 bit (18) is left
    // alone: it only picks which quiet NaN bit pattern the FPU makes, and
    // the double path never makes a NaN (an invalid operation is a fault,
    // decided on the exact path).
    constexpr std::uint32_t Required = 0x3u | (0x1Fu << 7) | (1u << 21) | (1u << 22) | (1u << 24);
    return (fcsr & Required) == 0;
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
    // The low byte: RN (1:0) nearest, NI (2) off (the non-IEEE mode may
    // flush subnormals), and the enables XE (3), ZE (4), UE (5), OE (6) and
    // VE (7) off.
    return (fpscr & 0xFFu) == 0;
}
const char* environmentRegisterName() {
    return "fpscr";
}
#elif defined(__riscv) && defined(__riscv_flen) && __riscv_flen >= 64 && defined(__GNUC__)
bool environmentIsDefault() {
    unsigned long frm;
    __asm__ volatile("frrm %0" : "=r"(frm));
    // The dynamic rounding mode that every compiled operation uses: round
    // to nearest, ties to even (0). RISC-V has neither trap enables nor a
    // flush-to-zero mode.
    return frm == 0;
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
