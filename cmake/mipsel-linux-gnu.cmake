# Linux mipsel (32-bit MIPS, little-endian, the o32 ABI) with Debian's cross
# compiler, linked statically. No 128-bit integer type.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)

set(GAUSS_CROSS_PREFIX mipsel-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mipsel)
