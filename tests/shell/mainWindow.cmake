menu_add_test(mainWindow_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainWindow_test.cpp LABELS window QT)
