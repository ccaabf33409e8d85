/*
 * Drives a settings dialog from outside: a test writes varnix.ini, calls prepare() to load it into
 * the controls, then reads the controls or, after BTN_accept, the stored keys. One table pairs
 * each check box with its [debug] key, and both tests walk it. The same dialog object serves
 * several openings, so a state left over from the previous one shows as a failure.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "kit/widgets.h"
#include "options/options_debug.h"
#include "settings/iniParse.h"
#include "testSupport.h"

namespace {

class DebugOptions : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    ASSERT_TRUE(writeDefaultSettings(folder.path("varnix.ini")));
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

TEST_F(DebugOptions, EachSwitchReadsAndWritesItsOwnKey) {
  for (const Switch& s : switches) {
    // Just one key is on, so a box tied to the wrong key fails on reading, and again after accept,
    // when the other eleven keys must be written as "0".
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
  // Without these two the test could pass emptily: it needs something switched on for the second
  // opening to clear.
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

}  // namespace
