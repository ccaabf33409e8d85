# One helper registers every test: GoogleTest cases become CTest tests, and whole-program scripts one
# test each, all with labels and a time-out, so `ctest -L window` or `ctest -L logic` picks a layer.
include(GoogleTest)
find_package(GTest REQUIRED)

# menu_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [QT])
#   QT: the test needs a QApplication on the offscreen platform (window tests).
# menu_add_test(<name> SCRIPT <script> [ARGS ...] [LABELS ...] [TIMEOUT <s>] [SERIAL] [HOSTS] [SKIPPABLE])
#   A script, run from the source folder; SERIAL keeps it from running beside others. HOSTS: it makes
#   test hosts in network namespaces, so it is skipped (exit 77) where they cannot be made, and two
#   such tests never make namespaces at the same moment. SKIPPABLE: it needs what not every machine
#   grants (root, a namespace of its own) and says so by exit 77, which counts as skipped.
# menu_add_test(<name> WINE <Windows program> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT <s>])
#   A window test (as QT) whose cases read our files back through a Windows program under Wine. Its
#   cases run as one CTest test in one Wine prefix, made by tests/support/underWine.sh (a prefix takes
#   seconds to make; one per case would cost minutes). Skipped (exit 77) where Wine or the Windows
#   program is missing. Label wine besides LABELS.
# menu_add_test(<name> FUZZ SOURCES ... [LIBS ...])
#   A libFuzzer target (a build with MENU_FUZZ): one test, label fuzz, that runs it for
#   MENU_FUZZ_SECONDS from its seeds in tests/fuzz/corpus/<name>/. What it learns goes to a corpus in
#   the build folder, never into the sources; a finding is written there as crash-*, leak-* or
#   timeout-* and fails the test.
set(MENU_FUZZ_SECONDS 7 CACHE STRING "Seconds each fuzz target runs in the test run")
function(menu_add_test name)
  cmake_parse_arguments(T "QT;SERIAL;HOSTS;SKIPPABLE;FUZZ" "SCRIPT;TIMEOUT;WINE" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_FUZZ)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE menu_logic ${T_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/work/${name})
    file(MAKE_DIRECTORY ${work}/corpus)
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=${MENU_FUZZ_SECONDS} -rss_limit_mb=1024 -timeout=10
                     -print_final_stats=1 -artifact_prefix=${work}/
                     ${work}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 120)
    return()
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
    if(T_SKIPPABLE)
      set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    return()
  endif()
  if(T_WINE)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE test_support_qt ${T_LIBS})
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/underWine.sh $<TARGET_FILE:${name}> ${T_WINE})
    set_tests_properties(${name} PROPERTIES LABELS "wine;${T_LABELS}" TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE 77)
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
