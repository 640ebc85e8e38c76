# Faults injected through the fake platform at every write and fetch of whole runs.
gauss_test(dialogue_fault_injection_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fault_injection_test.cpp
           LIBS gauss_in_process_run gauss_platform_fake gauss_dialogue)
