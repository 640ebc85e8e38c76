# The Windows platform layer against the real system calls (under Wine).
if(WIN32)
  gauss_test(platform_windows_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_windows_test.cpp
             LIBS gauss_platform_native)
endif()

# A cross build compares its program with the native build's, on one fixed
# set of whole runs: standard output, report and exit status must be the same
# bytes. GAUSS_REFERENCE_PROGRAM names the native program (the cross presets
# point it at the release build).
set(GAUSS_REFERENCE_PROGRAM "" CACHE FILEPATH "Native program the cross build is compared with")
if(CMAKE_CROSSCOMPILING AND GAUSS_REFERENCE_PROGRAM)
  # The script runs on the build machine: a plain path, not a target, or the
  # test would be started through the emulator.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  add_test(NAME cross_target_outputs
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/cross_check.py
                   native=${GAUSS_REFERENCE_PROGRAM}
                   "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}=${emulator} $<TARGET_FILE:gauss>")
  set_tests_properties(cross_target_outputs PROPERTIES TIMEOUT 1200)
endif()
