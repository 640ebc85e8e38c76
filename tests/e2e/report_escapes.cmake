# Runs that must still end in the report: a file-size limit, a program path
# too long for the system to give back, a terminal that hangs up.
if(UNIX)
  gauss_test(report_escapes_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_escapes_e2e_test.cpp
             LIBS gauss_run_program util)
endif()
