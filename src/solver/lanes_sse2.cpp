// Two lanes of SSE2, which every x86-64 processor has. It has no fused
// multiply-add, so the product's error is Dekker's.
#include "solver/update_kernel.h"

#if GAUSS_KERNELS_X86
#include <emmintrin.h>

namespace gauss::update {
namespace {

struct Sse2Lanes : VectorLanes<2, false> {
    static V max(V x, V y) { return _mm_max_pd(x, y); }
    static unsigned bits(M m) { return _mm_movemask_pd((V)m); }
};

} // namespace

constinit const Kernel sse2Kernel = kernelOf<Sse2Lanes>("sse2");

} // namespace gauss::update
#endif
