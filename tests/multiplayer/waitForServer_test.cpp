/*
 * Checks the client's waiting window: its row of walking lamps, its refusal to close for the
 * player, and the ways the lobby ends the wait. The fixture points FRM_waitForServer at a window
 * of its own, so showWait, closeWait, abortWait and startClientGame act on that one. Engine starts
 * land in launches instead of running a program, and messages go to a scripted prompter, so the
 * tests read both back as data.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <string>
#include <vector>

#include "engine/exec.h"
#include "kit/widgets.h"
#include "multiplayer/waitForServer.h"
#include "platform/prompter.h"
#include "shell/gameResoruces.h"
#include "scriptedPrompter.h"
#include "testSupport.h"

namespace {

class WaitForServer : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    folder.write("language.ini", "[res_messages]\r\n127=m127\r\n");
    loadLanguageTables();
    folder.write("bin/acknex.exe", "#!/bin/sh\n");
    // Returning true makes a start count as successful. The launcher replaced here is kept, since
    // TearDown must put it back: this lambda holds a pointer to the fixture and must not outlive
    // it.
    previous = setEngineLauncher([this](const std::string&, const std::vector<std::string>& args, const std::string&,
                                        std::string&) {
      launches.push_back(args);
      return true;
    });
    FRM_waitForServer = &window;
  }
  void TearDown() override {
    closeWait();
    FRM_waitForServer = nullptr;
    setEngineLauncher(previous);
    SettingsFolderTest::TearDown();
  }
  // The lamp states as a text: L lit, f fading, . dark.
  std::string light() const {
    std::string s;
    for (int st : window.lampStates) s += st == 0 ? 'L' : st == 1 ? 'f' : '.';
    return s;
  }

  platform::ScriptedPrompter prompts;
  // Declared after prompts, so it is destroyed before the prompter it refers to.
  platform::ScopedPrompter installed{prompts};
  EngineLauncher previous;
  std::vector<std::vector<std::string>> launches;
  TFRM_waitForServer window;
};

TEST_F(WaitForServer, TwentyThreeLampsHalfOverlappingOnTheLine) {
  const QRect line = window.bsSkinBevel1->geometry();
  for (int i = 0; i < TFRM_waitForServer::kLamps; ++i) {
    // A step of 16 with a width of 32 makes neighbours share half their width; lamp 22, the last,
    // starts 352 to the right of the line's left end.
    EXPECT_EQ(window.lamps[static_cast<size_t>(i)]->geometry(), QRect(line.left() + 16 * i, line.top() + 12, 32, 32));
  }
  EXPECT_EQ(light(), std::string(23, '.'));
}

TEST_F(WaitForServer, ALitLampWalksRightWithOneFadingBehindAndStartsAgainAtTheLeft) {
  const std::vector<std::pair<int, std::string>> afterTicks{
      {1, ".L....................."},
      {2, ".fL...................."},
      {3, "..fL..................."},
      {22, std::string(21, '.') + "fL"},
      {23, "L.....................f"},
      {24, "fL....................."},
  };
  // The count runs on across the rows, so the row for 22 adds 19 ticks to the 3 before it. Tick n
  // lights lamp n mod 23: tick 22 lights the last lamp, tick 23 lamp 0 while lamp 22 fades, tick
  // 24 lamp 1.
  int ticks = 0;
  for (const auto& [n, expected] : afterTicks) {
    while (ticks < n) {
      window.Timer1Timer();
      ++ticks;
    }
    EXPECT_EQ(light(), expected) << "after " << n << " ticks";
  }
  EXPECT_EQ(window.Timer1.interval(), 200);
}

TEST_F(WaitForServer, ThePlayerCannotCloseItOnlyTheLobbyCan) {
  showWait();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.Timer1.isActive());
  EXPECT_FALSE(window.close());  // Alt+F4, the window menu
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&window, &esc);
  window.reject();
  EXPECT_TRUE(window.isVisible());
  window.firstActivation();
  EXPECT_EQ(window.LBL_awaitingGameState->text(), "Awaiting gamestate from server.");

  closeWait();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.Timer1.isActive());
  EXPECT_TRUE(launches.empty());
}

TEST_F(WaitForServer, AnAbortedStartSaysSoAndCloses) {
  showWait();
  abortWait();
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].text, "m127");
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(launches.empty());
}

TEST_F(WaitForServer, TheClientsEngineStartsForTheHostsMapWithOrWithoutTheWait) {
  const std::vector<std::string> firstMap{"main_all.wdl", "-d", "client_connect", "-d", "multiplayer_client", "-d",
                                          "level_1"};
  // The host's game may report its start before the client ever heard that it loads.
  startClientGame(0);
  ASSERT_EQ(launches.size(), 1u);
  ASSERT_GE(launches[0].size(), firstMap.size());
  EXPECT_EQ(std::vector<std::string>(launches[0].begin(), launches[0].begin() + 7), firstMap);
  EXPECT_EQ(launches[0][7], "-nx");  // the options follow directly

  showWait();
  startClientGame(2);
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(launches.size(), 2u);
  // Map index 2 gives level_3, as index 0 gave level_1 above: the names count from one.
  EXPECT_EQ(launches[1][6], "level_3");
}

}  // namespace
