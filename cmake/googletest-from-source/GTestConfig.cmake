# GoogleTest for a cross build: the distribution ships prebuilt libraries for
# the build machine only, so the framework is compiled from its sources for
# the target instead. Point GTest_DIR here; find_package(GTest) then yields
# the usual GTest::gtest and GTest::gtest_main targets.
set(GAUSS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${GAUSS_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(GTest_FOUND FALSE)
  set(GTest_NOT_FOUND_MESSAGE "no GoogleTest sources in ${GAUSS_GOOGLETEST_SOURCE}")
  return()
endif()

if(NOT TARGET gtest)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GAUSS_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  # The framework's build asks for exceptions; on a target without them
  # (WebAssembly here) it is built without, as the tests are.
  if(" ${CMAKE_CXX_FLAGS} " MATCHES " -fno-exceptions ")
    target_compile_options(gtest PRIVATE -fno-exceptions)
    target_compile_options(gtest_main PRIVATE -fno-exceptions)
  endif()
endif()
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
set(GTest_FOUND TRUE)
