#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "options/options_debug.h"
#include "settings/iniParse.h"
#include "shell/widgets.h"
#include "testSupport.h"

namespace {

class DebugOptions : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    ASSERT_TRUE(writeDefaultSettings(folder.path("varnix.ini")));
  }

  // As the player types: the old text selected and replaced.
  static void type(FloatEdit* edit, const char* text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }

  TFRM_optionsDebug dialog;
};

struct Switch {
  const char* control;
  const char* key;
};
const Switch switches[] = {
    {"CBX_stats", "stats"},
    {"CBX_allWeapons", "allWeapons"},
    {"CBX_noCollision", "no_collision"},
    {"CBX_showNetPlayer", "show_netPlayer"},
    {"CBX_showDPlay", "show_dPlay"},
    {"CBX_showMain", "show_main"},
    {"CBX_createItems", "create_items"},
    {"CBX_noFog", "no_fog"},
    {"CBX_noBsp", "no_bsp"},
    {"CBX_botActive", "bot_active"},
    {"CBX_countDown", "countDown"},
    {"CBX_noHit", "noHit"},
};

TEST_F(DebugOptions, NumberFieldsShowThreeDecimalsAndKeepTheFilesValueUntilEdited) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"0.699219", "0.699"}, {"1", "1.000"}, {"fast", "0.000"}, {"", "0.000"}};
  for (const Case& c : cases) {
    folder.write("varnix.ini", std::string("[debug]\r\ntime_factor=") + c.stored + "\r\ntime_smooth=" + c.stored + "\r\n");
    dialog.prepare();
    EXPECT_EQ(dialog.EDT_timeSmooth->text().toStdString(), c.shown) << c.stored;
    EXPECT_EQ(dialog.EDT_timeFactor->text().toStdString(), c.shown) << c.stored;
    dialog.BTN_accept->click();
    EXPECT_EQ(stored("debug", "time_smooth"), c.stored) << c.stored;
    EXPECT_EQ(stored("debug", "time_factor"), c.stored) << c.stored;
  }
}

TEST_F(DebugOptions, EditingANumberFieldWritesTheNewNumber) {
  folder.write("varnix.ini", "[debug]\r\ntime_factor=fast\r\ntime_smooth=0.699219\r\n");
  dialog.prepare();
  type(dialog.EDT_timeFactor, "2.5");
  type(dialog.EDT_timeSmooth, "0.25");
  dialog.BTN_accept->click();
  EXPECT_EQ(stored("debug", "time_factor"), "2.5");
  EXPECT_EQ(stored("debug", "time_smooth"), "0.25");
}

TEST_F(DebugOptions, EachSwitchReadsAndWritesItsOwnKey) {
  for (const Switch& s : switches) {
    folder.write("varnix.ini", std::string("[debug]\r\n") + s.key + "=1\r\n");
    dialog.prepare();
    for (const Switch& other : switches)
      EXPECT_EQ(dialog.findChild<QCheckBox*>(other.control)->isChecked(), &other == &s) << s.key << " " << other.control;
    dialog.BTN_accept->click();
    for (const Switch& other : switches) EXPECT_EQ(stored("debug", other.key), &other == &s ? "1" : "0") << s.key;
  }
}

TEST_F(DebugOptions, FileWithoutDebugShowsEverythingOff) {
  // The default template turns several switches on; the next opening must clear them.
  dialog.prepare();
  ASSERT_TRUE(dialog.CBX_botActive->isChecked());
  ASSERT_EQ(dialog.CBO_warnLevel->currentIndex(), 2);

  folder.write("varnix.ini", "[gfx]\r\nvideo_mode=2\r\n");
  dialog.prepare();
  for (const Switch& s : switches) EXPECT_FALSE(dialog.findChild<QCheckBox*>(s.control)->isChecked()) << s.control;
  EXPECT_EQ(dialog.CBO_warnLevel->currentIndex(), 0);
  EXPECT_EQ(dialog.CBO_warnLevel->currentText().toStdString(), "0");
  EXPECT_EQ(dialog.EDT_timeFactor->text().toStdString(), "0.000");
  EXPECT_EQ(dialog.EDT_timeSmooth->text().toStdString(), "0.000");
}

TEST_F(DebugOptions, WarnLevelOutsideTheListIsKeptUntilChosen) {
  folder.write("varnix.ini", "[debug]\r\nwarn_level=7\r\n");
  dialog.prepare();
  EXPECT_EQ(dialog.CBO_warnLevel->currentIndex(), -1);
  dialog.BTN_accept->click();
  EXPECT_EQ(stored("debug", "warn_level"), "7");

  dialog.prepare();
  dialog.CBO_warnLevel->setCurrentIndex(1);
  dialog.BTN_accept->click();
  EXPECT_EQ(stored("debug", "warn_level"), "1");
}

}  // namespace
