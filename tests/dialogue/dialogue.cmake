# A whole run inside the test process, over the fake platform: for these
# tests, for fault injection and for an in-process fuzzer.
add_library(gauss_in_process_run OBJECT ${PROJECT_SOURCE_DIR}/tests/support/in_process_run.cpp)
target_include_directories(gauss_in_process_run PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(gauss_in_process_run PUBLIC gauss_platform_fake gauss_dialogue)

gauss_test(dialogue_report_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_test.cpp
           LIBS gauss_in_process_run gauss_platform_fake gauss_dialogue)
gauss_test(dialogue_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_test.cpp
           LIBS gauss_in_process_run gauss_platform_fake gauss_dialogue)
