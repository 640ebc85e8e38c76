# Linux armhf (32-bit ARM, hardware floating point in VFP registers) with
# Debian's cross compiler, linked statically. There is no 128-bit integer
# type, so the arithmetic takes its 32-bit-halves form.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

set(GAUSS_CROSS_PREFIX arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
