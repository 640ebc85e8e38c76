// Which computation the solver's updates take on this machine.
#pragma once

namespace gauss {

// The kernel of the double path ("avx512", "avx2", "sse2", "neon", "simd128" or
// "scalar") when double arithmetic is built as written for this target, its
// floating-point environment is the default one and the kernel's self-test
// passed; "exact" when every update takes the integer path.
const char* updatePathName();

} // namespace gauss
