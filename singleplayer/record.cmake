target_sources(menu_logic PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/uEncrypt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/singleRecord.cpp
)
