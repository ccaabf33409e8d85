menu_add_test(copyData_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/copyData_test.cpp LABELS logic)
