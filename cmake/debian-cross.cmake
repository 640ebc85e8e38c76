# What the toolchain files for Debian's cross compilers share, included after
# they set GAUSS_CROSS_PREFIX (the target triple of the compiler's name) and,
# where the name goes on after gcc and g++, GAUSS_CROSS_SUFFIX: the
# compilers, the target's libraries and headers under /usr/<triple> with the
# build machine's programs, and static links, so that an emulator runs the
# programs without a sysroot of the target.
set(CMAKE_C_COMPILER ${GAUSS_CROSS_PREFIX}-gcc${GAUSS_CROSS_SUFFIX})
set(CMAKE_CXX_COMPILER ${GAUSS_CROSS_PREFIX}-g++${GAUSS_CROSS_SUFFIX})

set(CMAKE_FIND_ROOT_PATH /usr/${GAUSS_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
