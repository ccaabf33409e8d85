# The menu music on the platform's music player.
target_sources(menu_logic PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/music.cpp)
