gauss_test(solver_runs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/solver_runs_test.cpp
           LIBS gauss_run_program gauss_solver gauss_textio gauss_platform_native)
