# The skin, the picture lists and the demo program folder. Included from tests/, so paths are spelled
# out from this folder.
menu_add_test(skin_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell/skin_test.cpp LABELS window QT LIBS menu_ui)
menu_add_test(pictureList_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell/pictureList_test.cpp
              LABELS window QT LIBS menu_ui)

# Checks the folder the build lays out, so it runs after the generator and the copied data.
menu_add_test(demoData_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell/demoData_test.cpp
              LABELS window QT LIBS menu_ui)
target_compile_definitions(demoData_test PRIVATE DEMO_GAME_DIR="${GAME_DIR}"
                           DEMODATA_PROGRAM="$<TARGET_FILE:demodata>")
foreach(target demo_pictures demo_data)
  if(TARGET ${target})
    add_dependencies(demoData_test ${target})
  endif()
endforeach()
