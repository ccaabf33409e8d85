# One helper registers every test: GoogleTest cases become CTest tests, and whole-program scripts one
# test each, all with labels and a time-out, so `ctest -L window` or `ctest -L logic` picks a layer.
include(GoogleTest)
find_package(GTest REQUIRED)

# menu_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [QT])
#   QT: the test needs a QApplication on the offscreen platform (window tests).
# menu_add_test(<name> SCRIPT <script> [ARGS ...] [LABELS ...] [TIMEOUT <s>] [SERIAL] [HOSTS])
#   A script, run from the source folder; SERIAL keeps it from running beside others. HOSTS: it makes
#   test hosts in network namespaces, so it is skipped (exit 77) where they cannot be made, and two
#   such tests never make namespaces at the same moment.
function(menu_add_test name)
  cmake_parse_arguments(T "QT;SERIAL;HOSTS" "SCRIPT;TIMEOUT" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_SCRIPT)
    add_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT} ${T_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
    if(T_SERIAL)
      set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(T_HOSTS)
      set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK network_namespaces)
    endif()
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE test_support_qt)
  else()
    target_link_libraries(${name} PRIVATE test_support)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()
