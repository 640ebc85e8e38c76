// Eight lanes of the compiler's generic vectors, with no instruction set of
// their own: the same kernel as the AVX-512 one, its loop over whole vectors,
// its tails of up to seven elements and its masks, with each operation the
// AVX-512 policy takes from its instructions written here lane by lane (the
// product's error by Dekker's split where the hardware does not fuse). Only
// some processors run AVX-512, and no emulator the tests use does; this one
// runs on every target, so that everything of the eight-lane kernel but its
// policy's few instructions is compared with the exact path everywhere.
#include "emulated_lanes.h"

#include "solver/update_kernel.h"

#if GAUSS_DOUBLE_KERNELS
namespace gauss::update {
namespace {

// Fused as the scalar policy is, where the hardware fuses: a library's fma
// that rounds twice would make this kernel wrong where the AVX-512 one is
// not.
struct EmulatedLanes : VectorLanes<8, HardwareFuses> {
    // x where x > y, else y: the vector instructions' rule for max.
    static V max(V x, V y) { return select((M)(x > y), x, y); }
    static unsigned bits(M m) {
        unsigned set = 0;
        for (int t = 0; t < Width; ++t)
            set |= static_cast<unsigned>(m[t] & 1) << t;
        return set;
    }
    // Used only where the hardware fuses: one instruction a lane there.
    static V fms(V x, V y, V p) {
        return make([&](int t) { return __builtin_fma(x[t], y[t], -p[t]); });
    }
    static V fma(V x, V y, V z) {
        return make([&](int t) { return __builtin_fma(x[t], y[t], z[t]); });
    }
};

} // namespace

constinit const Kernel emulatedEightLaneKernel = kernelOf<EmulatedLanes>("eight emulated lanes");

} // namespace gauss::update
#endif
