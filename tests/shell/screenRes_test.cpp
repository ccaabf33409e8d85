#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/displayModes.h"
#include "shell/screenRes.h"
#include "fakeDisplayModes.h"
#include "testSupport.h"

using platform::DisplayMode;

namespace {

// The messages of menuError.log, one per entry, without the date lines around them.
std::vector<std::string> loggedMessages(const TempProgramFolder& folder) {
  std::vector<std::string> messages;
  if (!folder.exists("menuError.log")) return messages;
  const std::string log = folder.read("menuError.log");
  const std::string rule = "\r\n//" + std::string(69, '-') + "\r\n";
  size_t pos = 0;
  while ((pos = log.find("// from: ", pos)) != std::string::npos) {
    const size_t start = log.find(rule, pos) + rule.size();
    const size_t end = log.find("\r\n\r\n\r\n", start);
    messages.push_back(log.substr(start, end - start));
    pos = end;
  }
  return messages;
}

// A fresh program folder for the log and a fake driver installed.
class ScreenResTest : public ::testing::Test {
 protected:
  TempProgramFolder folder;
  platform::FakeDisplayModes driver;
  platform::ScopedDisplayModes useDriver{driver};
  ScreenRes screen;
};

struct MenuModeCase {
  const char* what;
  std::vector<DisplayMode> modes;
  int32_t refresh;
};

TEST_F(ScreenResTest, ChooseMenuModeTakesTheBestRateUpTo100OfThe1024x768x32Modes) {
  const std::vector<MenuModeCase> cases = {
      {"highest rate not above 100", {{1024, 768, 32, 60}, {1024, 768, 32, 75}, {1024, 768, 32, 85}, {1024, 768, 32, 120}}, 85},
      {"order does not matter", {{1024, 768, 32, 85}, {1024, 768, 32, 60}}, 85},
      {"100 is still allowed", {{1024, 768, 32, 100}, {1024, 768, 32, 101}}, 100},
      {"driver default rates are never chosen", {{1024, 768, 32, 0}, {1024, 768, 32, 1}, {1024, 768, 32, 15}}, 15},
      {"just above 15 is", {{1024, 768, 32, 1}, {1024, 768, 32, 16}}, 16},
      {"no list at all", {}, 15},
      {"other depths and sizes are ignored",
       {{1024, 768, 16, 85}, {1024, 768, 24, 75}, {1280, 1024, 32, 75}, {800, 600, 32, 85}, {1024, 600, 32, 75}, {1024, 768, 32, 60}},
       60},
  };
  for (const MenuModeCase& c : cases) {
    driver.modes = c.modes;
    screen.chooseMenuMode();
    EXPECT_EQ(screen.menuMode, (DisplayMode{1024, 768, 32, c.refresh})) << c.what;
    // The list is rebuilt each time, never appended to.
    EXPECT_EQ(screen.displayModes, c.modes) << c.what;
  }
}

TEST_F(ScreenResTest, WithoutAMenuModeStartLogs136AndExitLeavesTheModeAlone) {
  const DisplayMode players{1280, 1024, 32, 60};
  driver.modes = {players, {800, 600, 32, 60}, {1024, 768, 16, 75}};
  driver.currentMode = players;

  screen.savedMode = screen.readCurrentMode();
  screen.chooseMenuMode();
  EXPECT_FALSE(screen.applyMenuMode());
  EXPECT_EQ(driver.currentMode, players);
  EXPECT_EQ(loggedMessages(folder), std::vector<std::string>{"Could not set menu display mode! [136]"});

  // Nothing was switched, so nothing is put back, and a driver that would refuse that too is never
  // asked: no 137 for a mode that never changed.
  driver.refuse = true;
  EXPECT_TRUE(screen.restoreDisplayMode());
  EXPECT_EQ(driver.setCalls, (std::vector<DisplayMode>{{1024, 768, 32, 15}}));
  EXPECT_EQ(driver.currentMode, players);
  EXPECT_EQ(loggedMessages(folder).size(), 1u);
}

// A driver that takes the mode but reports a failure, as a change that breaks off half way does.
class HalfWayDisplayModes : public platform::FakeDisplayModes {
 public:
  bool set(const DisplayMode& mode) override {
    FakeDisplayModes::set(mode);
    return false;
  }
};

TEST(ScreenResHalfWay, ASwitchThatFailedButChangedTheModeIsPutBackAtExit) {
  TempProgramFolder folder;
  HalfWayDisplayModes driver;
  platform::ScopedDisplayModes useDriver{driver};
  const DisplayMode players{1920, 1080, 32, 60};
  driver.modes = {players, {1024, 768, 32, 60}};
  driver.currentMode = players;
  ScreenRes screen;

  screen.savedMode = screen.readCurrentMode();
  screen.chooseMenuMode();
  EXPECT_FALSE(screen.applyMenuMode());
  screen.restoreDisplayMode();
  EXPECT_EQ(driver.setCalls, (std::vector<DisplayMode>{{1024, 768, 32, 60}, players}));
  EXPECT_EQ(driver.currentMode, players);
}

// Natively on Wayland nothing can be read; through Xwayland the mode can be read but never changed.
// Either way the menu runs in the desktop's mode: one notice saying so, none of the failure codes, and
// the driver is never asked to switch.
TEST(ScreenResNotOurs, ADisplayWhoseModeIsNotOursGivesOneNoticeAndNoFailureCodes) {
  struct Case {
    const char* what;
    std::optional<DisplayMode> current;
  };
  const DisplayMode desktops{1920, 1080, 32, 60};
  for (const Case& c : {Case{"native Wayland", std::nullopt}, Case{"Xwayland", desktops}}) {
    SCOPED_TRACE(c.what);
    TempProgramFolder caseFolder;
    platform::FakeDisplayModes fixed;
    platform::ScopedDisplayModes useFixed{fixed};
    fixed.modes = {desktops, {1024, 768, 32, 60}};
    fixed.currentMode = c.current;
    fixed.currentError = "no X display";
    fixed.fixedReason = "the compositor sets it";
    ScreenRes s;

    // The start, a second menu-mode request (as after a game) and the exit, twice over.
    s.savedMode = s.readCurrentMode();
    s.chooseMenuMode();
    EXPECT_FALSE(s.applyMenuMode());
    EXPECT_FALSE(s.applyMenuMode());
    EXPECT_TRUE(s.restoreDisplayMode());
    EXPECT_TRUE(s.restoreDisplayMode());

    EXPECT_TRUE(fixed.setCalls.empty());
    EXPECT_EQ(fixed.currentMode, c.current);
    const std::vector<std::string> logged = loggedMessages(caseFolder);
    ASSERT_EQ(logged.size(), 1u) << (logged.empty() ? "" : logged.back());
    EXPECT_EQ(logged[0], "The menu keeps the desktop's display mode: the compositor sets it.");
  }
}

TEST_F(ScreenResTest, MenuModeIsAppliedAndARefusedRestoreLogs137) {
  const DisplayMode players{1920, 1080, 32, 60};
  driver.modes = {players, {1024, 768, 32, 75}};
  driver.currentMode = players;

  screen.savedMode = screen.readCurrentMode();
  screen.chooseMenuMode();
  EXPECT_TRUE(screen.applyMenuMode());
  EXPECT_EQ(driver.currentMode, (DisplayMode{1024, 768, 32, 75}));
  EXPECT_TRUE(loggedMessages(folder).empty());

  driver.refuse = true;
  EXPECT_FALSE(screen.restoreDisplayMode());
  EXPECT_EQ(driver.setCalls.back(), players);
  EXPECT_EQ(driver.currentMode, (DisplayMode{1024, 768, 32, 75}));
  EXPECT_EQ(loggedMessages(folder), std::vector<std::string>{"Could not set screen display mode! [137]"});
}

TEST_F(ScreenResTest, ReadCurrentModeFailureLogs121AndKeepsTheLastMode) {
  const DisplayMode known{1280, 1024, 32, 75};
  driver.currentMode = known;
  EXPECT_EQ(screen.readCurrentMode(), known);

  driver.currentMode.reset();
  driver.currentError = "the display went away";
  EXPECT_EQ(screen.readCurrentMode(), known);
  EXPECT_EQ(screen.currentMode, known);
  EXPECT_EQ(loggedMessages(folder),
            std::vector<std::string>{"Could not enumerate current display settings! [121]\r\nthe display went away"});
}

}  // namespace
