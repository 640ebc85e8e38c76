# The real text form: chosen values, and the x87 differential test of the
# digit generation. writeReal links the writer, so the fake platform stands
# in for the system.
gauss_test(textio_real_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/real_text_test.cpp
           LIBS gauss_platform_fake gauss_textio)

gauss_test(textio_real_text_x87_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/real_text_x87_test.cpp
           LIBS gauss_platform_fake gauss_textio)
gauss_oracle_flags(textio_real_text_x87_test)
