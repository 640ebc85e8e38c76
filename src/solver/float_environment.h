// Whether this thread's floating-point environment is the one the double
// path is proven for: round to nearest, subnormals kept (no flush to zero,
// no denormals-are-zero) and every exception masked. Each architecture reads
// its own control register; where it cannot be read safely the answer is
// always no, and the solver takes the exact path.
#pragma once

namespace gauss::update {

// True only when the control register was read and holds the default
// environment; the status flags may be anything.
bool environmentIsDefault();

// The register read for this target ("mxcsr", "fpcr", ...), or "none" where
// nothing is read and the double path is refused (WebAssembly has nothing to
// read and its environment is always the default: it says so).
const char* environmentRegisterName();

} // namespace gauss::update
