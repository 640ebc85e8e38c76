// Two lanes of SSE2 (every x86-64 processor has it): no fused
// multiply-add, so the product's error is Dekker's.
#if defined(__clang__)
#pragma clang fp contract(off)
#pragma clang fp reassociate(off)
#endif

#include "solver/kernel_registry.h"

#if GAUSS_KERNELS_X86

#include <emmintrin.h>

#include "solver/update_kernel.h"

namespace gauss::update {
namespace {

struct Sse2Lanes {
    using V = __m128d;
    using M = __m128d;
    static constexpr int Width = 2;
    static constexpr bool Fused = false;
    static V splat(double x) { return _mm_set1_pd(x); }
    static V make(const double (&x)[2]) { return _mm_set_pd(x[1], x[0]); }
    static V abs(V x) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); }
    static V max(V x, V y) { return _mm_max_pd(x, y); }
    static M isZero(V x) { return _mm_cmpeq_pd(x, _mm_setzero_pd()); }
    // SSE2 has no blend: the lanes of yes under m, of no elsewhere.
    static V select(M m, V yes, V no) {
        return _mm_or_pd(_mm_and_pd(m, yes), _mm_andnot_pd(m, no));
    }
    static unsigned bits(M m) { return static_cast<unsigned>(_mm_movemask_pd(m)); }
};

} // namespace

constinit const Kernel sse2Kernel = kernelOf<Sse2Lanes>("sse2");

} // namespace gauss::update

#endif
