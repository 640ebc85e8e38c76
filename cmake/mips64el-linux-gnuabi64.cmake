# Linux mips64el (64-bit MIPS, little-endian, the n64 ABI) with Debian's
# cross compiler, linked statically. The FPU has a control register of its
# own (FCSR) and Debian keeps the legacy NaN encoding.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips64el)

set(GAUSS_CROSS_PREFIX mips64el-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# qemu's default processor for these programs, the 5KEf, is a MIPS64 release
# 1 core whose FCSR model drops the rounding mode a program sets; Debian's
# baseline is release 2.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips64el -cpu MIPS64R2-generic)
