# Linux ppc64 (64-bit POWER, big-endian) with Debian's cross compiler, linked
# statically: a second big-endian target beside s390x.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64)

set(GAUSS_CROSS_PREFIX powerpc64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64)
