# One helper registers every test executable: GoogleTest cases become CTest tests, with labels and a
# time-out, so `ctest -L window` or `ctest -L logic` picks a layer.
include(GoogleTest)
find_package(GTest REQUIRED)

# menu_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [QT])
#   QT: the test needs a QApplication on the offscreen platform (window tests).
function(menu_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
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
    PROPERTIES TIMEOUT 120 LABELS "${T_LABELS}")
endfunction()
