# Linux armel (32-bit ARM, soft-float ABI: every double operation is a call
# into the compiler's runtime library) with Debian's cross compiler, linked
# statically. No 128-bit integer type.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)

set(GAUSS_CROSS_PREFIX arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
