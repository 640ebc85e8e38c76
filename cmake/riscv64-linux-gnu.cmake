# Linux riscv64 (RV64GC, the lp64d ABI) with Debian's cross compiler, linked
# statically. Fused multiply-add is part of the base F and D extensions.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)

set(GAUSS_CROSS_PREFIX riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64)
