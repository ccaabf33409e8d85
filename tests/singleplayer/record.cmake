menu_add_test(singleRecord_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/singleRecord_test.cpp LABELS logic)
menu_add_test(progressCode_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/progressCode_test.cpp LABELS logic)
