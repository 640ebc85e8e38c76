# Linux i686 (32-bit x86) with Debian's cross compiler, linked statically.
# GCC computes double expressions on the x87 here, with excess precision,
# and there is no 128-bit integer type.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GAUSS_CROSS_PREFIX i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# Tests run under qemu-i386 unless the building machine's kernel runs a
# 32-bit program itself (an x86-64 kernel with its 32-bit interface on),
# which a static probe built here at first configure finds out.
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile AND NOT DEFINED CACHE{GAUSS_I686_EMULATOR})
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/i686-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.c "int main(void) { return 0; }\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -static -o ${probe_dir}/probe ${probe_dir}/probe.c
                  RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
  set(ran 1)
  if(built EQUAL 0)
    execute_process(COMMAND ${probe_dir}/probe RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET
                    TIMEOUT 20)
  endif()
  if(ran STREQUAL "0")
    set(emulator "")
  else()
    set(emulator qemu-i386)
  endif()
  set(GAUSS_I686_EMULATOR "${emulator}" CACHE STRING
      "Command that runs an i686 program here (empty: the kernel runs it)")
endif()
if(GAUSS_I686_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GAUSS_I686_EMULATOR})
endif()
