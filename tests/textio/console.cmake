# The platform layer over memory. An object library, so that its definitions
# are in every link before the static libraries that call into them.
add_library(gauss_platform_fake OBJECT ${PROJECT_SOURCE_DIR}/tests/support/fake_platform.cpp)
target_include_directories(gauss_platform_fake PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(gauss_platform_fake PUBLIC gauss_platform)

gauss_test(console_writer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_writer_test.cpp
           LIBS gauss_platform_fake gauss_textio)
gauss_test(console_reader_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_reader_test.cpp
           LIBS gauss_platform_fake gauss_textio)

if(UNIX)
  gauss_test(posix_platform_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/posix_platform_test.cpp
             LIBS gauss_platform_native)
endif()
