# Standard streams that fail or surprise: input that is a directory, /dev/null
# or a file with the mark 26, output whose reader leaves mid-run, and a
# terminal typed line by line.
if(UNIX)
  gauss_test(stream_faults_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_faults_e2e_test.cpp
             LIBS gauss_run_program util)
endif()
