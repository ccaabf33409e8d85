menu_add_test(singleplayer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/singleplayer_test.cpp LABELS window QT)
