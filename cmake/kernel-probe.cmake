# Whether the build machine's kernel runs this target's programs itself (an
# x86-64 kernel with its 32-bit interface on runs i686 ones). Included at the
# end of the project() call of the targets whose row in cmake/targets.txt
# puts "kernel|" before the emulator, it builds a static probe with the
# target's compiler at first configure and runs it. The answer is the cache
# entry GAUSS_KERNEL_RUNS_PROGRAMS; where it is true, no emulator starts the
# test programs, else the row's emulator does.
if(NOT DEFINED CACHE{GAUSS_KERNEL_RUNS_PROGRAMS})
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/kernel-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.c "int main(void) { return 0; }\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -static -o ${probe_dir}/probe ${probe_dir}/probe.c
                  RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
  set(ran 1)
  if(built EQUAL 0)
    execute_process(COMMAND ${probe_dir}/probe RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET TIMEOUT 20)
  endif()
  set(runs OFF)
  if(ran STREQUAL "0")
    set(runs ON)
  endif()
  set(GAUSS_KERNEL_RUNS_PROGRAMS ${runs} CACHE BOOL
      "Whether the build machine's kernel runs this target's programs (then no emulator starts them)")
endif()
if(GAUSS_KERNEL_RUNS_PROGRAMS)
  set(CMAKE_CROSSCOMPILING_EMULATOR "")
endif()
