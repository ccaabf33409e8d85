# Display modes, task bar, full-screen lock and the way out on a termination signal.
menu_add_test(screenRes_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell/screenRes_test.cpp LABELS logic)
menu_add_test(screenResForm_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell/screenResForm_test.cpp LABELS window QT)
menu_add_test(terminationSignals_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/terminationSignals_test.cpp
              LABELS logic)
