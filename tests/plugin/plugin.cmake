# The engine's plug-in, loaded the way the engine loads it, and the stand-in engine that loads it.
menu_add_test(plugin_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugin_test.cpp LIBS ${CMAKE_DL_LIBS} LABELS logic)
target_compile_definitions(plugin_test PRIVATE
  PONTEL_LIBRARY="$<TARGET_FILE:Pontel>" NM_TOOL="${CMAKE_NM}" OBJDUMP_TOOL="${CMAKE_OBJDUMP}")
add_dependencies(plugin_test Pontel)

menu_add_test(acknex_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/acknex_test.cpp LABELS logic)
target_compile_definitions(acknex_test PRIVATE
  ACKNEX_PROGRAM="$<TARGET_FILE:acknex>" PONTEL_LIBRARY="$<TARGET_FILE:Pontel>")
add_dependencies(acknex_test acknex Pontel)
