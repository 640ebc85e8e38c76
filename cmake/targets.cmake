# This build's row of cmake/targets.txt. GAUSS_TARGET names it (the cross
# presets set it to their own name). A build without it is a native one: on
# Windows the windows row, elsewhere the row whose Debian architecture is
# the machine's own (dpkg --print-architecture; an arm64 machine's build is
# the aarch64 row, not the x86-64 one), and "release" where dpkg says
# nothing. Sets, in the caller's scope:
#   GAUSS_TARGET_PROGRAM        the program's file name
#   GAUSS_TARGET_DEBIAN         the Debian architecture of its package, or ""
#   GAUSS_TARGET_UPDATE_PATH    the update path expected ("avx512|avx2|sse2": any of them)
#   GAUSS_TARGET_E2E_SKIP       the end-to-end tests left out there, or ""
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/targets.txt)

function(gauss_native_target out)
  set(target release)
  if(WIN32)
    set(target windows)
  elseif(NOT CMAKE_CROSSCOMPILING)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE machine
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND machine)
      file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/targets.txt lines REGEX "^[^# ]")
      foreach(line IN LISTS lines)
        string(REGEX MATCHALL "[^ ]+" fields "${line}")
        list(GET fields 2 debian)
        if(debian STREQUAL machine)
          list(GET fields 0 target)
          break()
        endif()
      endforeach()
    endif()
  endif()
  set(${out} ${target} PARENT_SCOPE)
endfunction()
if(NOT DEFINED CACHE{GAUSS_TARGET})
  gauss_native_target(gauss_native)
  set(GAUSS_TARGET ${gauss_native} CACHE STRING "This build's row of cmake/targets.txt")
endif()

function(gauss_target_row)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/targets.txt lines REGEX "^[^# ]")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[^ ]+" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 10)
      message(FATAL_ERROR "cmake/targets.txt: not ten fields: ${line}")
    endif()
    list(GET fields 0 target)
    if(target STREQUAL GAUSS_TARGET)
      list(TRANSFORM fields REPLACE "^-$" "")
      list(GET fields 1 program)
      list(GET fields 2 debian)
      list(GET fields 3 path)
      list(GET fields 4 skip)
      set(GAUSS_TARGET_PROGRAM "${program}" PARENT_SCOPE)
      set(GAUSS_TARGET_DEBIAN "${debian}" PARENT_SCOPE)
      set(GAUSS_TARGET_UPDATE_PATH "${path}" PARENT_SCOPE)
      set(GAUSS_TARGET_E2E_SKIP "${skip}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "GAUSS_TARGET '${GAUSS_TARGET}' has no row in cmake/targets.txt")
endfunction()
gauss_target_row()

# What starts this build's programs (the row's emulator, which the preset
# passes, unless the kernel probe found it needless), for the end-to-end
# suite that .ci/run runs from the native build against each target's
# program. The table's other columns are for the presets' generator
# (tools/target_presets.py) and .ci/install.sh.
set(GAUSS_TARGET_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}" CACHE INTERNAL "")
