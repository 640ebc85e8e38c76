# WebAssembly (wasm32) with WASI, built by clang from Debian's wasi-libc,
# wasm32 libc++ and compiler runtime. The programs are WASI command modules
# (name.wasm); they run under Node's WASI through cmake/wasi-run.mjs, the
# emulator of the row in cmake/targets.txt.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(GAUSS_WASI_TARGET wasm32-wasi)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${GAUSS_WASI_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${GAUSS_WASI_TARGET})
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")

# The build machine's own headers under /usr/include must never be seen: the
# search path is the wasm32 libc++, then the compiler's own headers, then
# wasi-libc, and nothing else.
set(GAUSS_WASI_HEADERS "-nostdlibinc -isystem /usr/lib/llvm-14/include/wasm32-wasi/c++/v1 -idirafter /usr/include/wasm32-wasi")
set(CMAKE_C_FLAGS_INIT "--sysroot=/usr ${GAUSS_WASI_HEADERS}")
# This runtime has neither exceptions nor threads (the test framework is
# built without them); WASI also lacks the descriptor duplication the test
# framework's output capture needs.
set(gtest_disable_pthreads ON CACHE BOOL "")
set(CMAKE_CXX_FLAGS_INIT "--sysroot=/usr ${GAUSS_WASI_HEADERS} -fno-exceptions -DGTEST_HAS_STREAM_REDIRECTION=0")
# The header options above mean nothing to the link step, which sees them too.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument")

set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_C .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
