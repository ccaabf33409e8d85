# The engine launcher and the platform services it stands on: starting a program, the process list.
menu_add_test(exec_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/exec_test.cpp LABELS logic)
menu_add_test(processes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/processes_test.cpp LABELS logic)
