# Windows x64 with Debian's mingw-w64 cross compiler (posix thread model, for
# thread_local and the test framework's threading). Everything is linked
# statically, so gauss.exe needs no runtime DLL; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(GAUSS_CROSS_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GAUSS_CROSS_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GAUSS_CROSS_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GAUSS_CROSS_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GAUSS_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and test discovery start every test program through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
