# Display modes (XRandR), the desktop around the menu (EWMH docks and work area) and the way out on a
# termination signal.
find_package(X11 REQUIRED COMPONENTS Xrandr Xext)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/displayModes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/desktop.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/terminationSignals.cpp
)
target_link_libraries(platform PRIVATE X11::X11 X11::Xrandr X11::Xext)
