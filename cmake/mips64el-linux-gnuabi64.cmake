# Linux mips64el (64-bit MIPS, little-endian, the n64 ABI) with Debian's
# cross compiler, linked statically. The FPU has a control register of its
# own (FCSR) and Debian keeps the legacy NaN encoding.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips64el)

set(GAUSS_CROSS_PREFIX mips64el-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips64el)
