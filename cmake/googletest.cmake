# GoogleTest for the test programs: the build machine's installed package
# where find_package finds one for this target, else compiled from Debian's
# sources (googletest, in /usr/src) with the target's compiler. A cross build
# always takes the sources: the distribution ships the prebuilt libraries for
# the build machine only, and the toolchain files keep find_package inside
# the target's own tree.
include(FetchContent)
set(GAUSS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources, built where no package is found")
FetchContent_Declare(googletest SOURCE_DIR ${GAUSS_GOOGLETEST_SOURCE} FIND_PACKAGE_ARGS NAMES GTest)

# The framework's own sources are not this project's code: the project's
# warning options (and -Werror) are left off them.
get_directory_property(gauss_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
set(BUILD_GMOCK OFF CACHE BOOL "")
set(INSTALL_GTEST OFF CACHE BOOL "")
FetchContent_MakeAvailable(googletest)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${gauss_compile_options}")

# Built from the sources (its build names the targets GTest::gtest and
# GTest::gtest_main too).
if(TARGET gtest)
  # The framework's build asks for exceptions; on a target without them
  # (WebAssembly here) it is built without, as the tests are.
  if(" ${CMAKE_CXX_FLAGS} " MATCHES " -fno-exceptions ")
    target_compile_options(gtest PRIVATE -fno-exceptions)
    target_compile_options(gtest_main PRIVATE -fno-exceptions)
  endif()
elseif(NOT TARGET GTest::gtest)
  message(FATAL_ERROR "GoogleTest: no package found and no sources in ${GAUSS_GOOGLETEST_SOURCE}")
endif()
