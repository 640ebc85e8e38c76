// Four lanes of AVX2, the product's error by the fused multiply-subtract.
// The functions here carry their target attribute and are used only where
// the registry has found AVX2 and FMA; nothing else is compiled for them.
#if defined(__clang__)
#pragma clang fp contract(off)
#pragma clang fp reassociate(off)
#endif

#include "solver/kernel_registry.h"

#if GAUSS_KERNELS_X86

#include <immintrin.h>

#define GAUSS_LANES_TARGET __attribute__((target("avx2,fma")))
#include "solver/update_kernel.h"

namespace gauss::update {
namespace {

struct Avx2Lanes {
    using V = __m256d;
    using M = __m256d;
    static constexpr int Width = 4;
    static constexpr bool Fused = true;
    GAUSS_LANES_TARGET static V splat(double x) { return _mm256_set1_pd(x); }
    GAUSS_LANES_TARGET static V make(const double (&x)[4]) {
        return _mm256_set_pd(x[3], x[2], x[1], x[0]);
    }
    GAUSS_LANES_TARGET static V abs(V x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x); }
    GAUSS_LANES_TARGET static V max(V x, V y) { return _mm256_max_pd(x, y); }
    GAUSS_LANES_TARGET static M isZero(V x) {
        return _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_EQ_OQ);
    }
    GAUSS_LANES_TARGET static V select(M m, V yes, V no) { return _mm256_blendv_pd(no, yes, m); }
    GAUSS_LANES_TARGET static unsigned bits(M m) {
        return static_cast<unsigned>(_mm256_movemask_pd(m));
    }
    GAUSS_LANES_TARGET static V fms(V x, V y, V p) { return _mm256_fmsub_pd(x, y, p); }
    GAUSS_LANES_TARGET static V fma(V x, V y, V z) { return _mm256_fmadd_pd(x, y, z); }
};

} // namespace

constinit const Kernel avx2Kernel = kernelOf<Avx2Lanes>("avx2");

} // namespace gauss::update

#endif
