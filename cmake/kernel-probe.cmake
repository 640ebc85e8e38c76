# Whether the building machine's kernel runs an i686 program itself (an
# x86-64 kernel with its 32-bit interface on): included at the end of the
# project() call of the i686 preset, it builds a static probe with the
# target's compiler at first configure and runs it. The answer is the cache
# entry GAUSS_I686_EMULATOR (empty: the kernel runs it; else qemu-i386),
# which then starts every test program.
if(NOT DEFINED CACHE{GAUSS_I686_EMULATOR})
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/i686-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.c "int main(void) { return 0; }\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -static -o ${probe_dir}/probe ${probe_dir}/probe.c
                  RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
  set(ran 1)
  if(built EQUAL 0)
    execute_process(COMMAND ${probe_dir}/probe RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET TIMEOUT 20)
  endif()
  set(emulator qemu-i386)
  if(ran STREQUAL "0")
    set(emulator "")
  endif()
  set(GAUSS_I686_EMULATOR "${emulator}" CACHE STRING
      "Command that runs an i686 program here (empty: the kernel runs it)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${GAUSS_I686_EMULATOR})
