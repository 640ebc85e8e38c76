# WebAssembly (wasm32-wasi) with the 128-bit SIMD proposal: the wasm32 build
# with -msimd128, so that the double path takes its two-lane kernel
# (lanes_simd128.cpp) in place of the scalar one. Everything else is the
# wasm32 build's; its programs run under Node's WASI as that build's do.
include(${CMAKE_CURRENT_LIST_DIR}/wasm32-wasi.cmake)
string(APPEND CMAKE_C_FLAGS_INIT " -msimd128")
string(APPEND CMAKE_CXX_FLAGS_INIT " -msimd128")
