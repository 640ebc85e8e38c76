# The matrix and vector listings against the writer over the fake platform.
gauss_test(dialogue_listings_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/listings_test.cpp
           LIBS gauss_platform_fake gauss_dialogue)
