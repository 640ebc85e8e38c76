# Whole runs of the built program as a child process (tests/support/run_program.h).
# The harness needs POSIX processes and pseudo-terminals; a Windows build is
# checked from the Linux side by pointing GAUSS_PROGRAM and GAUSS_EMULATOR at it.
if(UNIX)
  add_library(gauss_run_program STATIC ${PROJECT_SOURCE_DIR}/tests/support/run_program.cpp)
  target_include_directories(gauss_run_program PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(gauss_run_program PRIVATE GAUSS_PROGRAM_PATH="$<TARGET_FILE:gauss>")
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    # The tests themselves run under the emulator, which does not carry over
    # to the programs they start.
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " default_emulator)
    target_compile_definitions(gauss_run_program PRIVATE GAUSS_DEFAULT_EMULATOR="${default_emulator}")
  endif()
  add_dependencies(gauss_run_program gauss)

  gauss_test(console_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_e2e_test.cpp
             LIBS gauss_run_program)
  gauss_test(terminal_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_e2e_test.cpp
             LIBS gauss_run_program util)

  # The program once more, with an allocator in front of the C library's that
  # reports any allocation once the program's own code may run. Interposing
  # malloc needs a dynamically linked glibc and does not mix with the
  # sanitizers' allocator.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING
     AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
    add_executable(gauss_alloc_watch ${PROJECT_SOURCE_DIR}/src/dialogue/main.cpp
                   ${CMAKE_CURRENT_LIST_DIR}/alloc_watch.cpp)
    target_link_libraries(gauss_alloc_watch PRIVATE gauss_dialogue gauss_platform_native)
    gauss_test(no_allocation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/no_allocation_test.cpp
               LIBS gauss_run_program)
    target_compile_definitions(no_allocation_test PRIVATE
                               GAUSS_ALLOC_WATCH_PATH="$<TARGET_FILE:gauss_alloc_watch>")
    add_dependencies(no_allocation_test gauss_alloc_watch)
  endif()
endif()
