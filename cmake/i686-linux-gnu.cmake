# Linux i686 (32-bit x86) with Debian's cross compiler, linked statically.
# GCC computes double expressions on the x87 here, with excess precision,
# and there is no 128-bit integer type.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GAUSS_CROSS_PREFIX i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# Tests run under qemu-i386 unless the building machine's kernel runs the
# programs itself, which the i686 preset finds out once the compiler is known
# (i686-host-probe.cmake).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
