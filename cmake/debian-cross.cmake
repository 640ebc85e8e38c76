# The toolchain file of every Linux target built with Debian's cross
# compiler. Its row of cmake/targets.txt gives the compiler's target triple
# and the processor, which its configure preset passes as GAUSS_CROSS_PREFIX
# and GAUSS_CROSS_PROCESSOR (tools/target_presets.py writes the presets); a
# toolchain file that includes this one sets them itself, and
# GAUSS_CROSS_SUFFIX where the compiler's name goes on after gcc and g++.
# The compilers, the target's libraries and headers under /usr/<triple> with
# the build machine's programs, and static links, so that an emulator runs
# the programs without a sysroot of the target.
if(NOT CMAKE_SYSTEM_NAME)
  set(CMAKE_SYSTEM_NAME Linux)
endif()
if(GAUSS_CROSS_PROCESSOR)
  set(CMAKE_SYSTEM_PROCESSOR ${GAUSS_CROSS_PROCESSOR})
endif()
if(NOT GAUSS_CROSS_PREFIX)
  message(FATAL_ERROR "debian-cross.cmake: no GAUSS_CROSS_PREFIX (the compiler's triple)")
endif()
# The checks that CMake compiles in projects of their own read this file
# again: they need the same values.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GAUSS_CROSS_PREFIX GAUSS_CROSS_PROCESSOR)

set(CMAKE_C_COMPILER ${GAUSS_CROSS_PREFIX}-gcc${GAUSS_CROSS_SUFFIX})
set(CMAKE_CXX_COMPILER ${GAUSS_CROSS_PREFIX}-g++${GAUSS_CROSS_SUFFIX})

set(CMAKE_FIND_ROOT_PATH /usr/${GAUSS_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
