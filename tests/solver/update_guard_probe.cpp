// Compiled once per floating-point flag that changes double arithmetic
// (tests/CMakeLists.txt), GAUSS_PROBE naming each copy: whether the solver's
// header, seen under that flag, would build the double kernels.
#include "solver/row_update.h"

namespace gauss::testing {

int GAUSS_PROBE() {
    return GAUSS_DOUBLE_KERNELS;
}

} // namespace gauss::testing
