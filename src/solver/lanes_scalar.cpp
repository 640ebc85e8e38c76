// One lane of plain doubles: the double path of every target whose doubles
// are binary64 as written, with or without vector units. The product's error
// is the fused multiply-subtract where the compiler says the hardware fuses
// (HardwareFuses), Dekker's product elsewhere.
#include "solver/update_kernel.h"

#if GAUSS_DOUBLE_KERNELS
namespace gauss::update {
namespace {

struct ScalarLanes {
    using V = double;
    using M = bool;
    static constexpr int Width = 1;
    static constexpr bool Fused = HardwareFuses;
    static double splat(double x) { return x; }
    template <class F> static double make(F lane) { return lane(0); }
    static double abs(double x) { return __builtin_fabs(x); }
    static double max(double x, double y) { return x > y ? x : y; }
    static bool isZero(double x) { return x == 0; }
    static double select(bool m, double yes, double no) { return m ? yes : no; }
    static unsigned bits(bool m) { return m ? 1u : 0u; }
    // Used only where Fused: one instruction there.
    static double fms(double x, double y, double p) { return __builtin_fma(x, y, -p); }
    static double fma(double x, double y, double z) { return __builtin_fma(x, y, z); }
};

} // namespace

constinit const Kernel scalarKernel = kernelOf<ScalarLanes>("scalar");

} // namespace gauss::update
#endif
