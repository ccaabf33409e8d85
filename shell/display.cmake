# The hidden screen-resolution window: display modes, task bar and the full-screen lock.
target_sources(menu_logic PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/screenRes.cpp)
target_sources(menu_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/screenResForm.cpp)
