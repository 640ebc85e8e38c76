# Linux s390x (big-endian, 64-bit) with Debian's cross compiler. Linked
# statically, so the user-mode emulator runs the programs without an s390x
# sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(GAUSS_CROSS_PREFIX s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)
