/*
 * Runs the menu music functions against a fake player and compares the exact list of calls it
 * receives. The tests steer the outcome through the settings file, the wav file, the menu flags
 * and the fake's own failures. The fixture installs one fake for the whole test; loops over cases
 * install a new one per pass, so calls from one case cannot leak into the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "kit/menuServices.h"
#include "platform/musicPlayer.h"
#include "settings/currentProfile.h"
#include "settings/errorMessages.h"
#include "settings/iniParse.h"
#include "shell/music.h"
#include "fakeMusicPlayer.h"
#include "testSupport.h"

namespace {

using Calls = std::vector<std::string>;

class MusicTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    menuFlags() = {};
    folder.write("music/menu.wav", "RIFF");  // the fake never reads it
  }
  void TearDown() override {
    // A test may install a callback that captures its own local variable by reference, so the
    // services are emptied before anything could call it later.
    setMainWindowServices({});
    menuFlags() = {};
    SettingsFolderTest::TearDown();
  }
  void musicActive(const char* value) { folder.write("varnix.ini", std::string("[audio]\r\nmusic_active=") + value + "\r\n"); }
  Calls started() const { return {"open " + wav, "play"}; }

  const std::string wav = folder.path("music/menu.wav");
  platform::FakeMusicPlayer player;
  // Declared after player, so it is destroyed before the object it refers to.
  platform::ScopedMusicPlayer useFake{player};
};

TEST_F(MusicTest, PlaysUnlessTheSettingsSwitchItOff) {
  struct Case {
    const char* settings;  // nullptr: no settings file yet
    bool plays;
  };
  const Case cases[] = {
      {nullptr, true},
      {"[audio]\r\nmusic_active=1\r\n", true},
      {"[audio]\r\nmusic_active=0\r\n", false},
      {"[audio]\r\nmusic_volume=80\r\n", false},  // a missing switch reads as off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings ? c.settings : "no settings file");
    ::unlink(folder.path("varnix.ini").c_str());
    if (c.settings) folder.write("varnix.ini", c.settings);
    platform::FakeMusicPlayer fresh;
    platform::ScopedMusicPlayer use(fresh);

    menuStartMusic();
    EXPECT_EQ(fresh.isPlaying(), c.plays);
    EXPECT_EQ(fresh.calls(), c.plays ? started() : Calls{});
    EXPECT_FALSE(iniIsOpen());
  }
  EXPECT_EQ(folder.log(), "");
}

TEST_F(MusicTest, SwitchedOffStopsWhatPlaysForGood) {
  menuStartMusic();
  musicActive("0");
  // The switch is read again on this call: with it off, a start request stops the running tune.
  menuStartMusic();
  // The stop is reported by the player as a finished play; that must not bring the music back.
  EXPECT_EQ(player.calls(), (Calls{"open " + wav, "play", "stop"}));
  EXPECT_EQ(player.mode(), platform::MusicMode::stopped);
}

TEST_F(MusicTest, PlayingMusicIsNotStartedAgain) {
  musicActive("1");
  menuStartMusic();
  menuStartMusic();
  EXPECT_EQ(player.calls(), started());
}

TEST_F(MusicTest, MissingMusicFileIsSilent) {
  ASSERT_EQ(::unlink(wav.c_str()), 0);
  menuStartMusic();
  EXPECT_TRUE(player.calls().empty());
  EXPECT_EQ(folder.log(), "");
}

TEST_F(MusicTest, UnusablePlayerLogsItsErrorText) {
  struct Case {
    const char* failOpen;
    const char* failPlay;
    const char* text;
  };
  // The first case fails while opening, the second only once the file is open; both must log the
  // same message with the player's own text below it.
  for (const Case& c : {Case{"No available audio device", "", "No available audio device"},
                        Case{"", "Mixer is busy", "Mixer is busy"}}) {
    SCOPED_TRACE(c.text);
    ::unlink(folder.path("menuError.log").c_str());
    platform::FakeMusicPlayer failing;
    failing.failOpen = c.failOpen;
    failing.failPlay = c.failPlay;
    platform::ScopedMusicPlayer use(failing);

    menuStartMusic();
    const std::string text = folder.log();
    const auto from = text.find("// from: ");
    ASSERT_NE(from, std::string::npos);
    // The time of the entry cannot be predicted, so it is cut out of the log and used to build the
    // expected entry. The 9 is the length of "// from: ": with from at 10, the time starts at 19
    // and runs to the line end.
    const std::string when = text.substr(from + 9, text.find("\r\n", from) - from - 9);
    EXPECT_EQ(text, settings::formatLogEntry("Coud not player music file! [144]\r\n" + std::string(c.text), when));
    EXPECT_FALSE(failing.isPlaying());
  }
}

TEST_F(MusicTest, TuneThatEndsByItselfStartsAgain) {
  menuStartMusic();
  player.endByItself();
  EXPECT_TRUE(player.isPlaying());
  // A restart opens the file again instead of only playing it once more.
  EXPECT_EQ(player.calls(), (Calls{"open " + wav, "play", "open " + wav, "play"}));

  // Switched off meanwhile: the end is final.
  musicActive("0");
  // Drops the two earlier plays, so the count below sees only what the second ending causes.
  player.clearCalls();
  player.endByItself();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(std::count(player.calls().begin(), player.calls().end(), "play"), 0);
}

TEST_F(MusicTest, StopOnlyStopsWhatPlays) {
  menuStopMusic();
  EXPECT_TRUE(player.calls().empty());
  menuStartMusic();
  menuStopMusic();
  EXPECT_EQ(player.calls(), (Calls{"open " + wav, "play", "stop"}));
  EXPECT_FALSE(player.isPlaying());
}

TEST_F(MusicTest, NoMusicNeverTouchesThePlayer) {
  // Pretends that music is playing, since stopping an idle player makes no call anyway and would
  // prove nothing about the flag.
  player.setMode(platform::MusicMode::playing);
  menuFlags().noMusic = true;
  menuStartMusic();
  menuStopMusic();
  player.endByItself();
  EXPECT_TRUE(player.calls().empty());
}

TEST_F(MusicTest, MainWindowHooksRunTheMenuMusicAndKeepTheOtherServices) {
  std::string shown;
  MainWindowServices services;
  services.showUser = [&](const std::string& name) { shown = name; };
  setMainWindowServices(std::move(services));
  // Comes after the services are set, to show that it adds its music hooks without dropping
  // showUser.
  installMenuMusic();
  startMusic();
  EXPECT_TRUE(player.isPlaying());
  stopMusic();
  EXPECT_EQ(player.calls(), (Calls{"open " + wav, "play", "stop"}));
  showUser("ace");
  EXPECT_EQ(shown, "ace");
}

}  // namespace
