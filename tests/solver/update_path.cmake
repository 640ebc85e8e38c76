gauss_test(solver_update_path_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_path_test.cpp
           LIBS gauss_solver)
gauss_oracle_flags(solver_update_path_test)

# The long run: 10^8 hard updates per kernel.
add_custom_target(update_differential_long
  COMMAND ${CMAKE_COMMAND} -E env GAUSS_UPDATE_DIFF_CASES=100000000
          $<TARGET_FILE:solver_update_path_test> --gtest_filter=UpdatePath.EveryKernel*
  DEPENDS solver_update_path_test USES_TERMINAL)

gauss_test(solver_update_elimination_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_elimination_test.cpp
           LIBS gauss_solver)
