/*
 * Checks how values from an ini file arrive in Qt controls through the iniRead functions. The
 * fixture writes a small settings file and opens it before a test starts, so the tests just hand a
 * control to a reader and look at what it then shows. They cover stored values, absent keys and
 * the signal a check box sends when a reader changes it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include "options/iniControls.h"
#include "settings/iniParse.h"
#include "testSupport.h"

namespace {

class ControlReaders : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    // The byte 0xE9 is é in Latin-1 and no valid UTF-8 on its own, so the expected "café" shows
    // that the reader decodes single-byte text.
    folder.write("varnix.ini",
                 "[server]\r\nsession_name=  office  \r\nlimit_time=15\r\n[gfx]\r\nvideo_mode=2\r\n"
                 "[audio]\r\nmusic_volume=82\r\nmusic_active=1\r\n[x]\r\nname=caf\xE9\r\n");
    ASSERT_TRUE(iniOpen());
  }
};

TEST_F(ControlReaders, PutStoredValuesIntoControls) {
  QLineEdit edit;
  iniReadEdit("server", "session_name", &edit);
  EXPECT_EQ(edit.text(), "  office  ");  // the edit shows the blanks the text reader trims
  EXPECT_EQ(iniReadString("server", "session_name"), "office");
  iniReadEdit("x", "name", &edit);
  EXPECT_EQ(edit.text(), QString::fromUtf8("café"));

  QSpinBox spin;
  spin.setRange(0, 99);
  iniReadNumericEdit("server", "limit_time", &spin);
  EXPECT_EQ(spin.value(), 15);

  QComboBox combo;
  combo.addItems({"a", "b", "c", "d"});
  iniReadCombo("gfx", "video_mode", &combo);
  EXPECT_EQ(combo.currentIndex(), 2);

  QSlider slider;
  slider.setRange(0, 100);
  iniReadTrackBar("audio", "music_volume", &slider);
  EXPECT_EQ(slider.value(), 82);

  QGroupBox group;
  group.setCheckable(true);
  // A group box becomes checked when it is made checkable, so it is cleared first; otherwise the
  // check below would pass without any read.
  group.setChecked(false);
  iniReadGroupBox("audio", "music_active", &group);
  EXPECT_TRUE(group.isChecked());
}

TEST_F(ControlReaders, MissingKeysGiveZeroEmptyAndUnchecked) {
  // The controls start from "design", index 1 and checked, so a reader that left them alone on an
  // absent key would fail here.
  QLineEdit edit("design");
  iniReadEdit("server", "none", &edit);
  EXPECT_EQ(edit.text(), "");
  QComboBox combo;
  combo.addItems({"a", "b"});
  combo.setCurrentIndex(1);
  iniReadCombo("gfx", "none", &combo);
  EXPECT_EQ(combo.currentIndex(), 0);
  QCheckBox box;
  box.setChecked(true);
  iniReadCheckBox("gfx", "none", &box);
  EXPECT_FALSE(box.isChecked());
}

TEST_F(ControlReaders, SettingACheckFiresItsHandler) {
  QCheckBox box;
  QSignalSpy toggled(&box, &QCheckBox::toggled);
  iniReadCheckBox("audio", "music_active", &box);
  EXPECT_TRUE(box.isChecked());
  // Qt emits toggled on a change of state: the box goes from unchecked to the stored 1, which
  // makes exactly one signal.
  EXPECT_EQ(toggled.count(), 1);
}

}  // namespace
