// Four lanes of AVX2, the product's error by the fused multiply-subtract.
// The functions here carry their target attribute and are used only where
// the registry has found AVX2 and FMA; nothing else is compiled for them.
#if defined(__x86_64__)
#define GAUSS_LANES_TARGET __attribute__((target("avx2,fma")))
#endif
#include "solver/update_kernel.h"

#if GAUSS_KERNELS_X86
#include <immintrin.h>

namespace gauss::update {
namespace {

struct Avx2Lanes : VectorLanes<4, true> {
    GAUSS_LANES_TARGET static V max(V x, V y) { return _mm256_max_pd(x, y); }
    GAUSS_LANES_TARGET static unsigned bits(M m) { return _mm256_movemask_pd((V)m); }
    GAUSS_LANES_TARGET static V fms(V x, V y, V p) { return _mm256_fmsub_pd(x, y, p); }
    GAUSS_LANES_TARGET static V fma(V x, V y, V z) { return _mm256_fmadd_pd(x, y, z); }
};

} // namespace

constinit const Kernel avx2Kernel = kernelOf<Avx2Lanes>("avx2");

} // namespace gauss::update
#endif
