# The copy-data channel between the engine's plug-in and the menu. The sending half needs nothing but
# the C library, so the plug-in (a shared library without Qt) links it on its own; hence a library of
# its own, built position-independent.
add_library(copydata_send STATIC ${CMAKE_CURRENT_SOURCE_DIR}/copyDataSend.cpp)
target_include_directories(copydata_send PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(copydata_send PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

target_sources(platform PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/copyData.cpp)
target_link_libraries(platform PUBLIC copydata_send)
