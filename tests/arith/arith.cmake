gauss_test(arith_x87_differential_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/x87_differential_test.cpp
           LIBS gauss_arith)
gauss_oracle_flags(arith_x87_differential_test)

# The long run: 20 times the cases of the suite's run.
add_custom_target(arith_differential_long
  COMMAND ${CMAKE_COMMAND} -E env GAUSS_DIFF_CASES=200000000 $<TARGET_FILE:arith_x87_differential_test>
  DEPENDS arith_x87_differential_test USES_TERMINAL)

gauss_test(arith_extended_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/extended_test.cpp LIBS gauss_arith)

# The same differential run against the arithmetic built without the
# compiler's 128-bit integers, as on compilers that lack them.
add_library(gauss_arith_portable_wide STATIC ${PROJECT_SOURCE_DIR}/src/arith/extended.cpp
            ${PROJECT_SOURCE_DIR}/src/arith/fault.cpp)
target_include_directories(gauss_arith_portable_wide PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(gauss_arith_portable_wide PUBLIC GAUSS_PORTABLE_WIDE)
gauss_test(arith_portable_wide_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/x87_differential_test.cpp
           LIBS gauss_arith_portable_wide)
gauss_oracle_flags(arith_portable_wide_test)

gauss_test(arith_fused_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fused_test.cpp LIBS gauss_arith)
gauss_oracle_flags(arith_fused_test)
