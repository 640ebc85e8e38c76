# Windows x64 with Debian's mingw-w64 cross compiler (posix thread model, for
# thread_local and the test framework's threading). Everything is linked
# statically, so gauss.exe needs no runtime DLL. Its programs run under Wine
# with SIGXFSZ ignored (the emulator of its row in cmake/targets.txt,
# tools/wine-nofsz): Wine leaves it at its default action, which would kill
# a program at a file-size limit before it could report the refused write,
# where Windows knows no such limit.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(GAUSS_CROSS_PREFIX x86_64-w64-mingw32)
set(GAUSS_CROSS_SUFFIX -posix)
set(CMAKE_RC_COMPILER ${GAUSS_CROSS_PREFIX}-windres)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
