#include <gtest/gtest.h>

#include <string>

#include "platform/desktop.h"

namespace {

TEST(MenuQtPlatform, ChosenFromTheSessionWithThePlayersChoiceFirst) {
  struct Case {
    const char* sessionType;
    const char* waylandDisplay;
    const char* display;
    const char* players;
    const char* chosen;
  };
  const Case cases[] = {
      // A Wayland session: through Xwayland when it is there, natively when it is not.
      {"wayland", "wayland-0", ":0", "", "xcb"},
      {"wayland", "wayland-0", "", "", "wayland"},
      {"wayland", "", ":0", "", "xcb"},
      // A compositor started by hand (nested, headless) says so only by its socket.
      {"", "wayland-1", ":1", "", "xcb"},
      {"", "wayland-1", "", "", "wayland"},
      // An X session stays with Qt's own choice, even with a compositor's socket about.
      {"x11", "", ":0", "", ""},
      {"x11", "wayland-0", ":0", "", ""},
      {"", "", ":0", "", ""},
      {"tty", "", "", "", ""},
      // The player's own platform always wins.
      {"wayland", "wayland-0", ":0", "wayland", "wayland"},
      {"wayland", "wayland-0", ":0", "offscreen", "offscreen"},
      {"x11", "", ":0", "wayland", "wayland"},
      {"", "", "", "xcb", "xcb"},
  };
  for (const Case& c : cases) {
    const platform::SessionEnvironment env{c.sessionType, c.waylandDisplay, c.display, c.players};
    EXPECT_EQ(platform::menuQtPlatform(env), c.chosen)
        << "session " << c.sessionType << ", WAYLAND_DISPLAY " << c.waylandDisplay << ", DISPLAY " << c.display
        << ", QT_QPA_PLATFORM " << c.players;
  }
}

}  // namespace
