// Two lanes of NEON, with the fused multiply-add of the base aarch64
// architecture for the product's error.
#if defined(__clang__)
#pragma clang fp contract(off)
#pragma clang fp reassociate(off)
#endif

#include "solver/kernel_registry.h"

#if GAUSS_KERNELS_NEON

#include <arm_neon.h>

#include "solver/update_kernel.h"

namespace gauss::update {
namespace {

struct NeonLanes {
    using V = float64x2_t;
    using M = uint64x2_t;
    static constexpr int Width = 2;
    static constexpr bool Fused = true;
    static V splat(double x) { return vdupq_n_f64(x); }
    static V make(const double (&x)[2]) { return vsetq_lane_f64(x[1], vdupq_n_f64(x[0]), 1); }
    static V abs(V x) { return vabsq_f64(x); }
    static V max(V x, V y) { return vmaxq_f64(x, y); }
    static M isZero(V x) { return vceqzq_f64(x); }
    static V select(M m, V yes, V no) { return vbslq_f64(m, yes, no); }
    // Each lane of m is all ones or all zeros: bit 0 from the first, bit 1
    // from the second.
    static unsigned bits(M m) {
        return static_cast<unsigned>((vgetq_lane_u64(m, 0) & 1) | (vgetq_lane_u64(m, 1) & 2));
    }
    // vfmaq_f64(z, x, y) is z + x y, rounded once.
    static V fms(V x, V y, V p) { return vfmaq_f64(vnegq_f64(p), x, y); }
    static V fma(V x, V y, V z) { return vfmaq_f64(z, x, y); }
};

} // namespace

constinit const Kernel neonKernel = kernelOf<NeonLanes>("neon");

} // namespace gauss::update

#endif
