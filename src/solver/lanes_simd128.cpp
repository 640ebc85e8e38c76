// Two lanes of WebAssembly SIMD128 (a build with -msimd128: a module with
// vector instructions loads only where the engine has them, so there is no
// choice at run time). No fused multiply-add: the product's error is
// Dekker's.
#include "solver/update_kernel.h"

#if GAUSS_KERNELS_SIMD128
#include <wasm_simd128.h>

namespace gauss::update {
namespace {

struct Simd128Lanes : VectorLanes<2, false> {
    static V max(V x, V y) { return (V)wasm_f64x2_max((v128_t)x, (v128_t)y); }
    static unsigned bits(M m) { return wasm_i64x2_bitmask((v128_t)m); }
};

} // namespace

constinit const Kernel simd128Kernel = kernelOf<Simd128Lanes>("simd128");

} // namespace gauss::update
#endif
