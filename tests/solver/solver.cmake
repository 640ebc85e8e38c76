gauss_test(solver_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/solver_test.cpp LIBS gauss_solver)
