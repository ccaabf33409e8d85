# The menu's look: the skin that styles every window and the picture lists the windows show.
target_sources(menu_ui PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/skin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/skin.h
  ${CMAKE_CURRENT_SOURCE_DIR}/pictureList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pictureList.h
)
