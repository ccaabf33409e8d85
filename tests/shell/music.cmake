# The menu music on a scripted player.
menu_add_test(music_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_test.cpp LABELS logic)
