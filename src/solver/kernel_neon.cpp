// The update on aarch64: two lanes of NEON with fused multiply-add (part of
// the base architecture). Every step is one IEEE double operation, rounded
// to nearest; update_bound.md proves the acceptance test. Built with
// contraction off, so no product fuses with a sum by itself.

// Clang: the file's double operations as written, whatever the command line
// says of contraction or reassociation.
#if defined(__clang__) && defined(__aarch64__)
#pragma clang fp contract(off)
#pragma clang fp reassociate(off)
#endif

#include "solver/kernel_common.h"
#include "solver/row_update.h"

#if defined(__aarch64__) && GAUSS_DOUBLE_KERNELS

#include <arm_neon.h>

namespace gauss::update {
namespace {

inline float64x2_t updateNeon(float64x2_t a, float64x2_t b, float64x2_t qh, float64x2_t ql,
                              float64x2_t factor, uint64x2_t& accepted) {
    const float64x2_t p1 = vmulq_f64(qh, b);
    const float64x2_t e1 = vfmaq_f64(vnegq_f64(p1), qh, b); // qh b - p1, one rounding
    const float64x2_t c = vfmaq_f64(e1, ql, b);
    const float64x2_t s1 = vsubq_f64(a, p1);
    const float64x2_t v = vsubq_f64(s1, a);
    const float64x2_t z = vsubq_f64(vsubq_f64(a, vsubq_f64(s1, v)), vaddq_f64(p1, v));
    const float64x2_t l = vsubq_f64(z, c);
    const float64x2_t sigma =
        vaddq_f64(vmaxq_f64(vabsq_f64(p1), vdupq_n_f64(ProductFloor)), vabsq_f64(s1));
    const float64x2_t width = vmulq_f64(sigma, factor);
    const float64x2_t hi = vaddq_f64(s1, vaddq_f64(l, width));
    const float64x2_t lo = vaddq_f64(s1, vsubq_f64(l, width));
    // hi - lo is zero exactly when the two are equal and finite.
    accepted = vceqzq_f64(vsubq_f64(hi, lo));
    return hi;
}

std::uint64_t rowNeon(double* a, const double* b, const double*, const double*, int count,
                      double& rhsA, double rhsB, double qh, double ql, double factor) {
    const float64x2_t vqh = vdupq_n_f64(qh), vql = vdupq_n_f64(ql), vfactor = vdupq_n_f64(factor);
    std::uint64_t rejected = 0;
    int k = 0;
    for (; k + 2 <= count; k += 2) {
        const float64x2_t va = vld1q_f64(a + k);
        uint64x2_t ok;
        const float64x2_t hi = updateNeon(va, vld1q_f64(b + k), vqh, vql, vfactor, ok);
        vst1q_f64(a + k, vbslq_f64(ok, hi, va));
        rejected |= static_cast<std::uint64_t>((vgetq_lane_u64(ok, 0) == 0 ? 1 : 0) |
                                               (vgetq_lane_u64(ok, 1) == 0 ? 2 : 0))
                    << k;
    }
    // The last element, if any, beside the right-hand side.
    const bool last = k < count;
    const float64x2_t va = vsetq_lane_f64(rhsA, vdupq_n_f64(last ? a[k] : 1.0), 1);
    const float64x2_t vb = vsetq_lane_f64(rhsB, vdupq_n_f64(last ? b[k] : 0.0), 1);
    uint64x2_t ok;
    const float64x2_t hi = updateNeon(va, vb, vqh, vql, vfactor, ok);
    if (last) {
        if (vgetq_lane_u64(ok, 0) != 0)
            a[k] = vgetq_lane_f64(hi, 0);
        else
            rejected |= 1ULL << k;
    }
    if (vgetq_lane_u64(ok, 1) != 0)
        rhsA = vgetq_lane_f64(hi, 1);
    else
        rejected |= 1ULL << count;
    return rejected;
}

bool oneNeon(double a, double qh, double ql, double b, double factor, double& out) {
    uint64x2_t ok;
    const float64x2_t hi = updateNeon(vdupq_n_f64(a), vdupq_n_f64(b), vdupq_n_f64(qh),
                                      vdupq_n_f64(ql), vdupq_n_f64(factor), ok);
    out = vgetq_lane_f64(hi, 0);
    return vgetq_lane_u64(ok, 0) != 0;
}

bool pivotNeon(double m, double p, double qh, double ql, double& out) {
    const float64x2_t vp = vdupq_n_f64(p), vqh = vdupq_n_f64(qh), vql = vdupq_n_f64(ql);
    const float64x2_t p1 = vmulq_f64(vqh, vp), g = vmulq_f64(vql, vp);
    const float64x2_t e1 = vfmaq_f64(vnegq_f64(p1), vqh, vp), ge = vfmaq_f64(vnegq_f64(g), vql, vp);
    return pivotResidue(m, vgetq_lane_f64(vsubq_f64(vdupq_n_f64(m), p1), 0), vgetq_lane_f64(e1, 0),
                        vgetq_lane_f64(g, 0), vgetq_lane_f64(ge, 0), out);
}

bool quotientNeon(double m, double p, double& qh, double& ql) {
    const float64x2_t vp = vdupq_n_f64(p);
    // m / p and 1 / p in one division.
    const float64x2_t quotients = vdivq_f64(vsetq_lane_f64(1.0, vdupq_n_f64(m), 1), vp);
    const float64x2_t r = vfmsq_f64(vdupq_n_f64(m), quotients, vp); // m - qd p, exact
    const float64x2_t y = vmulq_laneq_f64(r, quotients, 1);
    return quotientFromParts(vgetq_lane_f64(quotients, 0), vgetq_lane_f64(y, 0), qh, ql);
}

// The running value of back substitution goes from one element to the next
// through s1 = RN(x - p1) alone where the interval confirms it (both ends
// equal s1, as in nearly every element), so the chain waits on one
// subtraction per element, and on the interval only where it must.
int chainNeon(double& x, const double* q, const double* b, int count, std::ptrdiff_t step,
              double factor) {
    float64x1_t va = vdup_n_f64(x);
    const float64x1_t vfactor = vdup_n_f64(factor), floor = vdup_n_f64(ProductFloor);
    int k = 0;
    for (; k < count; ++k) {
        const double qk = q[k * step], bk = b[k * step];
        if (!quotientInDomain(qk) || !operandInDomain(bk)) break;
        const float64x1_t vq = vdup_n_f64(qk), vb = vdup_n_f64(bk);
        const float64x1_t p1 = vmul_f64(vq, vb);
        const float64x1_t c = vfma_f64(vneg_f64(p1), vq, vb); // q b - p1 exactly; no low part
        const float64x1_t s1 = vsub_f64(va, p1);
        const float64x1_t v = vsub_f64(s1, va);
        const float64x1_t z = vsub_f64(vsub_f64(va, vsub_f64(s1, v)), vadd_f64(p1, v));
        const float64x1_t l = vsub_f64(z, c);
        const float64x1_t sigma = vadd_f64(vmax_f64(vabs_f64(p1), floor), vabs_f64(s1));
        const float64x1_t width = vmul_f64(sigma, vfactor);
        const double hi = vget_lane_f64(vadd_f64(s1, vadd_f64(l, width)), 0);
        const double lo = vget_lane_f64(vadd_f64(s1, vsub_f64(l, width)), 0);
        if (!(hi == lo && hi < Infinity && hi > -Infinity)) break;
        if (hi == vget_lane_f64(s1, 0)) [[likely]]
            va = s1;
        else
            va = vdup_n_f64(hi);
    }
    x = vget_lane_f64(va, 0);
    return k;
}

constexpr Kernel Neon{"neon", rowNeon, oneNeon, nullptr, pivotNeon, quotientNeon, chainNeon};

} // namespace

const Kernel* sse2Kernel() {
    return nullptr;
}
const Kernel* avx2Kernel() {
    return nullptr;
}
const Kernel* neonKernel() {
    return &Neon;
}

} // namespace gauss::update

#endif
