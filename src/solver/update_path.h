// Which computation the solver's updates take on this machine.
#pragma once

namespace gauss {

// "avx2", "sse2" or "neon" when the hardware double path is built for this
// target, its floating-point environment is the default one and its
// self-test passed; "exact" when every update takes the integer path.
const char* updatePathName();

} // namespace gauss
