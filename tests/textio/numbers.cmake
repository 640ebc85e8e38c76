# Number tokens and the power-of-ten scaling.
gauss_test(textio_number_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/number_input_test.cpp
           LIBS gauss_textio)

gauss_test(textio_number_input_x87_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/number_input_x87_test.cpp
           LIBS gauss_textio)
gauss_oracle_flags(textio_number_input_x87_test)
