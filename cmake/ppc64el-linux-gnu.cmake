# Linux ppc64el (64-bit POWER, little-endian) with Debian's cross compiler,
# linked statically. GCC contracts a*b+c into one fused instruction unless
# told otherwise, and long double is a pair of doubles.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)

set(GAUSS_CROSS_PREFIX powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le)
