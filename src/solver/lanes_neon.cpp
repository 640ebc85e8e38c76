// Two lanes of NEON, with the fused multiply-add of the base aarch64
// architecture for the product's error.
#include "solver/update_kernel.h"

#if GAUSS_KERNELS_NEON
#include <arm_neon.h>

namespace gauss::update {
namespace {

struct NeonLanes : VectorLanes<2, true> {
    static V max(V x, V y) { return vmaxq_f64(x, y); }
    // Lane 0 gives bit 0 and lane 1 bit 1 of their all-ones or zero.
    static unsigned bits(M m) {
        const uint64x2_t u = vreinterpretq_u64_s64(m);
        return static_cast<unsigned>((vgetq_lane_u64(u, 0) & 1) | (vgetq_lane_u64(u, 1) & 2));
    }
    // vfmaq_f64(z, x, y) is z + x y, rounded once.
    static V fms(V x, V y, V p) { return vfmaq_f64(vnegq_f64(p), x, y); }
    static V fma(V x, V y, V z) { return vfmaq_f64(z, x, y); }
};

} // namespace

constinit const Kernel neonKernel = kernelOf<NeonLanes>("neon");

} // namespace gauss::update
#endif
