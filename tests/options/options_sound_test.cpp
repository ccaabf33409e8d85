/*
 * Checks that each group box enables its own volume bar, that accept stores [audio] and switches
 * the menu music, and that cancel does neither. The fixture's music hooks append to a list, so
 * both the number and the order of calls can be compared.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QSlider>

#include "kit/menuServices.h"
#include "options/options_sound.h"
#include "testSupport.h"

namespace {

class SoundOptions : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    setMusicHooks([this] { music.push_back("start"); }, [this] { music.push_back("stop"); });
  }
  void TearDown() override {
    setMainWindowServices({});
    SettingsFolderTest::TearDown();
  }
  TFRM_optionsSound dialog;
  std::vector<std::string> music;
};

TEST_F(SoundOptions, GroupsEnableTheirBarsAndAcceptSwitchesTheMenuMusic) {
  // The two groups start in opposite states, so a bar tied to the wrong group shows at once.
  folder.write("varnix.ini", "[audio]\r\nsound_active=0\r\nmusic_active=1\r\nsound_volume=30\r\nmusic_volume=82\r\n");
  dialog.prepare();
  EXPECT_FALSE(dialog.TRB_sound->isEnabled());
  EXPECT_TRUE(dialog.TRB_music->isEnabled());

  dialog.CBX_playMusic->setChecked(false);
  EXPECT_FALSE(dialog.TRB_music->isEnabled());
  dialog.BTN_accept->click();
  EXPECT_EQ(music, std::vector<std::string>{"stop"});
  EXPECT_EQ(stored("audio", "music_active"), "0");
  // A disabled bar's volume is still stored.
  EXPECT_EQ(stored("audio", "sound_volume"), "30");

  dialog.prepare();
  dialog.CBX_playMusic->setChecked(true);
  dialog.BTN_accept->click();
  // The list is never cleared: the earlier "stop" stays, and this accept adds a single "start".
  EXPECT_EQ(music, (std::vector<std::string>{"stop", "start"}));

  // Cancel neither writes nor touches the music.
  dialog.prepare();
  dialog.CBX_playMusic->setChecked(false);
  dialog.BTN_cancel->click();
  EXPECT_EQ(music.size(), 2u);
  EXPECT_EQ(stored("audio", "music_active"), "1");
}

}  // namespace
