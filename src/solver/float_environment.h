// Whether this thread's floating-point environment is the one the double
// path is proven for: round to nearest, subnormals kept (no flush to zero,
// no denormals-are-zero) and every exception masked. Each architecture reads
// its own control register; where it cannot be read safely the answer is
// always no, and the solver takes the exact path.
#pragma once

#include <cstdint>

namespace gauss::update {

// True only when the control register was read and holds the default
// environment; the status flags may be anything.
bool environmentIsDefault();

// The register read for this target ("mxcsr", "fpcr", ...), or "none" where
// nothing is read and the double path is refused (WebAssembly has nothing to
// read and its environment is always the default: it says so).
const char* environmentRegisterName();

// Each architecture's verdict on a value of its register: the bits that
// must hold their default for the double path. Only the mode and enable
// bits count; the status (sticky flag and cause) bits may be anything.
// Declared on every target, so that a test can put to each verdict the
// values an emulator does not keep.
namespace registers {

// x86-64 MXCSR: the six exception masks (12:7) set, rounding (14:13) to
// nearest, no flush to zero (15), no denormals-are-zero (6).
constexpr bool mxcsrIsDefault(std::uint32_t mxcsr) {
    return (mxcsr & 0xFFC0u) == 0x1F80u;
}

// AArch64 FPCR: RMode (23:22) nearest, FZ (24) off, no trap enabled (IDE 15,
// IXE to IOE 12:8), and neither the alternate handling nor input flushing
// (FIZ 0, AH 1, NEP 2).
constexpr bool fpcrIsDefault(std::uint64_t fpcr) {
    constexpr std::uint64_t Required = (3ULL << 22) | (1ULL << 24) | (0x9FULL << 8) | 0x7ULL;
    return (fpcr & Required) == 0;
}

// AArch32 FPSCR: RMode (23:22) nearest, FZ (24) off, no trap enabled (IDE
// 15, IXE to IOE 12:8), and the short-vector Len (18:16) and Stride (21:20)
// zero: with either set, every VFP operation would act on several
// registers.
constexpr bool armFpscrIsDefault(std::uint32_t fpscr) {
    constexpr std::uint32_t Required = (3u << 22) | (1u << 24) | 0x9F00u | (0x37u << 16);
    return (fpscr & Required) == 0;
}

// s390x FPC: the five IEEE exception masks (the top byte's bits 31:27)
// clear, and the binary rounding mode (2:0) round to nearest, every other
// of its eight values refused. Binary floating point here has no
// flush-to-zero mode.
constexpr bool fpcIsDefault(std::uint32_t fpc) {
    constexpr std::uint32_t Required = 0xF8000000u | 0x7u;
    return (fpc & Required) == 0;
}

// MIPS FCSR: RM (1:0) nearest, no exception enabled (11:7), and FS (24),
// with the FO (21) and FN (22) that some implementations add to it, off:
// FS flushes subnormal results to zero. The NaN2008 bit (18) is left alone:
// it only picks which quiet NaN bit pattern the FPU makes, and the double
// path never makes a NaN (an invalid operation is a fault, decided on the
// exact path).
constexpr bool fcsrIsDefault(std::uint32_t fcsr) {
    constexpr std::uint32_t Required = 0x3u | (0x1Fu << 7) | (1u << 21) | (1u << 22) | (1u << 24);
    return (fcsr & Required) == 0;
}

// POWER FPSCR, its low byte: RN (1:0) nearest, NI (2) off (the non-IEEE
// mode may flush subnormals), and the enables XE (3), ZE (4), UE (5), OE (6)
// and VE (7) off.
constexpr bool powerFpscrIsDefault(std::uint64_t fpscr) {
    return (fpscr & 0xFFu) == 0;
}

// RISC-V frm: the dynamic rounding mode that every compiled operation uses,
// round to nearest, ties to even (0). RISC-V has neither trap enables nor a
// flush-to-zero mode.
constexpr bool frmIsDefault(std::uint32_t frm) {
    return frm == 0;
}

} // namespace registers
} // namespace gauss::update
