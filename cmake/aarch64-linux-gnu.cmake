# Linux aarch64 with Debian's cross compiler. Linked statically, so the
# user-mode emulator runs the programs without an aarch64 sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(GAUSS_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${GAUSS_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${GAUSS_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${GAUSS_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# This compiler (GCC 12) inlines std::string concatenation at -O3 into memcpy
# calls that -Wrestrict wrongly reports as overlapping (GCC bug 105651); it
# stays a warning here instead of failing the build.
set(CMAKE_CXX_FLAGS_INIT "-Wno-error=restrict")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
