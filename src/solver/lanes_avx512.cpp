// Eight lanes of AVX-512F, the product's error by the fused multiply-subtract.
// AVX-512F alone: 512-bit doubles, masks and the fused forms are all of it,
// so neither VL nor DQ is needed. As for AVX2, the functions carry their
// target attribute and run only where the registry has found the features
// and the OS saving the opmask and ZMM registers.
#if defined(__x86_64__)
#define GAUSS_LANES_TARGET __attribute__((target("avx512f")))
#endif
#include "solver/update_kernel.h"

#if GAUSS_KERNELS_X86
#include <immintrin.h>

namespace gauss::update {
namespace {

struct Avx512Lanes : VectorLanes<8, true> {
    // The masked form with every lane set: the plain one starts from an
    // undefined vector, which GCC's warnings take for an uninitialized one.
    GAUSS_LANES_TARGET static V max(V x, V y) { return _mm512_mask_max_pd(y, 0xFF, x, y); }
    GAUSS_LANES_TARGET static unsigned bits(M m) {
        return _mm512_test_epi64_mask((__m512i)m, (__m512i)m);
    }
    GAUSS_LANES_TARGET static V fms(V x, V y, V p) { return _mm512_fmsub_pd(x, y, p); }
    GAUSS_LANES_TARGET static V fma(V x, V y, V z) { return _mm512_fmadd_pd(x, y, z); }
};

} // namespace

constinit const Kernel avx512Kernel = kernelOf<Avx512Lanes>("avx512");

} // namespace gauss::update
#endif
