/*
 * Exercises the graphics dialog: how it fills its lists, applies the presets of CBO_gfxSheme and
 * stores [gfx]. The fixture loads the language tables and writes a default varnix.ini; a test then
 * calls prepare(), changes controls, and compares twelve of them at once as a Shown value or reads
 * the keys after accept. Picking a scheme changes the other controls, while changing one of those
 * puts the scheme back to position 0, so the tests check the scheme's position beside the values.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "options/options_graphics.h"
#include "settings/iniParse.h"
#include "shell/gameResoruces.h"
#include "testSupport.h"

namespace {

// Every control the presets set, in the preset table's order: list positions and checks (1/0).
struct Shown {
  int res, depth, wnd, tripple, shader, water, highres, noFlares, mip, particle, view, object;
  // Comparing member by member lets one EXPECT_EQ catch a preset that changes too much as well as
  // one that changes too little.
  bool operator==(const Shown&) const = default;
};

// GoogleTest prints through this operator when a comparison fails, so the message names each
// control instead of showing raw bytes.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "res " << s.res << " depth " << s.depth << " wnd " << s.wnd << " tripple " << s.tripple
            << " shader " << s.shader << " water " << s.water << " highres " << s.highres << " noFlares "
            << s.noFlares << " mip " << s.mip << " particle " << s.particle << " view " << s.view << " object "
            << s.object;
}

// Values go by the order of Shown's fields: here noFlares is 1 and mip is 3, and everything else
// is 0.
const Shown fastest{0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0};
const Shown best{2, 1, 0, 1, 1, 1, 1, 0, 3, 2, 2, 2};

class GraphicsOptions : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    // Distinct entry texts, so that every change of position shows as a change of text.
    std::string texts = "[FRM_optionsGraphics]\r\n";
    // The number is how many entries a list gets. CBO_res_ with 6 yields the keys CBO_res_0 to
    // CBO_res_5, each with its own key as its text.
    const std::pair<const char*, int> lists[] = {{"CBO_gfxSheme_", 5},       {"CBO_res_", 6},
                                                 {"CBO_depth_", 2},          {"CBO_viewDist_", 3},
                                                 {"CBO_partilceDetail_", 3}, {"CBO_objectDetail_", 3},
                                                 {"CBO_mipmapping_", 4}};
    for (const auto& [prefix, count] : lists)
      for (int i = 0; i < count; ++i) texts += std::string(prefix) + std::to_string(i) + "=" + prefix + std::to_string(i) + "\r\n";
    folder.write("language.ini", texts);
    loadLanguageTables();
    ASSERT_TRUE(writeDefaultSettings(folder.path("varnix.ini")));
  }

  Shown shown() const {
    const TFRM_optionsGraphics& d = dialog;
    // The braces fill Shown by position, with the checks turning into 1 or 0, so this order must
    // follow the fields: particle comes before view.
    return {d.CBO_res->currentIndex(),        d.CBO_depth->currentIndex(),       d.CBX_wnd->isChecked(),
            d.CBX_tripple->isChecked(),       d.CBX_shader->isChecked(),         d.CBX_waterReflections->isChecked(),
            d.CBX_highresItems->isChecked(),  d.CBX_noFlares->isChecked(),       d.CBO_mipmapping->currentIndex(),
            d.CBO_partilceDetail->currentIndex(), d.CBO_viewDist->currentIndex(), d.CBO_objectDetail->currentIndex()};
  }

  // As the player picks an entry: the position changes, then the list reports the pick.
  void pickScheme(int position) {
    dialog.CBO_gfxSheme->setCurrentIndex(position);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the signal
    // has to be sent by hand.
    emit dialog.CBO_gfxSheme->activated(position);
  }

  TFRM_optionsGraphics dialog;
};

TEST_F(GraphicsOptions, ListsAreRefilledFromTheLanguageTablesAtEachOpening) {
  dialog.prepare();
  struct Case {
    QComboBox* list;
    int count;
    const char* last;
  } cases[] = {{dialog.CBO_gfxSheme, 5, "CBO_gfxSheme_4"},         {dialog.CBO_res, 6, "CBO_res_5"},
               {dialog.CBO_depth, 2, "CBO_depth_1"},               {dialog.CBO_viewDist, 3, "CBO_viewDist_2"},
               {dialog.CBO_partilceDetail, 3, "CBO_partilceDetail_2"}, {dialog.CBO_objectDetail, 3, "CBO_objectDetail_2"},
               {dialog.CBO_mipmapping, 4, "CBO_mipmapping_3"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.list->count(), c.count) << c.last;
    EXPECT_EQ(c.list->itemText(c.count - 1).toStdString(), c.last);
  }
  // Changing the table in memory shows that prepare() reads it again. The count must stay 6:
  // appending to the old entries would give 12.
  res_windowTexts.resolutionNames[0] = "tiny";
  dialog.prepare();
  EXPECT_EQ(dialog.CBO_res->count(), 6);
  EXPECT_EQ(dialog.CBO_res->itemText(0).toStdString(), "tiny");
}

TEST_F(GraphicsOptions, BestThenUncheckingWaterFallsBackToUserDefinedKeepingTheRest) {
  dialog.prepare();
  // Taken before the pick, so the comparison at the end covers the preset, the click and the
  // cancel together.
  const std::string before = folder.read("varnix.ini");
  pickScheme(4);
  EXPECT_EQ(shown(), best);
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 4);

  dialog.CBX_waterReflections->click();
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 0);
  Shown rest = best;
  rest.water = 0;
  EXPECT_EQ(shown(), rest);

  dialog.BTN_cancel->click();
  EXPECT_EQ(folder.read("varnix.ini"), before);
}

TEST_F(GraphicsOptions, EveryPresetClearsWindowedAndSelectsTrilinear) {
  for (int scheme = 1; scheme <= 4; ++scheme) {
    // Each round starts from values no preset sets: windowed on, mipmapping 0 and mode 5. A
    // control that a preset skipped would keep its old value and be noticed.
    folder.write("varnix.ini", "[gfx]\r\nvideo_wnd=1\r\nd3d_mipmapping=0\r\nvideo_mode=5\r\n");
    dialog.prepare();
    ASSERT_TRUE(dialog.CBX_wnd->isChecked());
    pickScheme(scheme);
    // The controls the preset set must not have thrown the scheme back to "User defined".
    EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), scheme);
    EXPECT_FALSE(dialog.CBX_wnd->isChecked()) << scheme;
    EXPECT_EQ(dialog.CBO_mipmapping->currentIndex(), 3) << scheme;
    if (scheme == 1) {
      EXPECT_EQ(shown(), fastest);
    }
    dialog.BTN_accept->click();
    EXPECT_EQ(stored("gfx", "video_wnd"), "0") << scheme;
    EXPECT_EQ(stored("gfx", "d3d_mipmapping"), "3") << scheme;
    // Schemes 1 and 2 store modes 0 and 1, while 3 and 4 both store 2.
    EXPECT_EQ(stored("gfx", "video_mode"), scheme == 1 ? "0" : scheme == 2 ? "1" : "2") << scheme;
  }
}

TEST_F(GraphicsOptions, UserDefinedAppliesNothing) {
  dialog.prepare();
  pickScheme(3);
  // Captured rather than spelled out, because the point is that picking position 0 leaves whatever
  // the last preset set.
  const Shown high = shown();
  pickScheme(0);
  EXPECT_EQ(shown(), high);
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 0);
}

TEST_F(GraphicsOptions, OpeningShowsTheFileAndUserDefined) {
  // The default template's values.
  dialog.prepare();
  // The parentheses around Shown stop the preprocessor from splitting the braces at their commas
  // into extra macro arguments. These values differ from best in water alone.
  EXPECT_EQ(shown(), (Shown{2, 1, 0, 1, 1, 0, 1, 0, 3, 2, 2, 2}));
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 0);

  // A scheme picked and cancelled is forgotten at the next opening.
  pickScheme(1);
  dialog.BTN_cancel->click();
  dialog.prepare();
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 0);
  EXPECT_EQ(shown(), (Shown{2, 1, 0, 1, 1, 0, 1, 0, 3, 2, 2, 2}));

  // Without [gfx], over the state the last opening left.
  folder.write("varnix.ini", "[audio]\r\nsound_active=1\r\n");
  dialog.prepare();
  // Without the section highres still comes up checked, so a missing key does not mean off for
  // every control.
  EXPECT_EQ(shown(), (Shown{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 0);
}

TEST_F(GraphicsOptions, ResolutionTheListDoesNotHaveIsKeptUntilChosen) {
  folder.write("varnix.ini", "[gfx]\r\nvideo_mode=9\r\n");
  dialog.prepare();
  // The list has positions 0 to 5, so mode 9 matches none and nothing is selected. Accept must
  // then leave the 9 in the file and not store -1.
  EXPECT_EQ(dialog.CBO_res->currentIndex(), -1);
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 0);
  dialog.BTN_accept->click();
  EXPECT_EQ(stored("gfx", "video_mode"), "9");

  dialog.prepare();
  // A preset counts as choosing a resolution: scheme 2 selects position 1, which replaces the 9.
  pickScheme(2);
  dialog.BTN_accept->click();
  EXPECT_EQ(stored("gfx", "video_mode"), "1");
}

TEST_F(GraphicsOptions, EntriesThatReadAlike) {
  // No language file: every entry reads "-1", so no new position shows a new text.
  folder.write("language.ini", "");
  loadLanguageTables();
  folder.write("varnix.ini", "[gfx]\r\n");
  dialog.prepare();
  ASSERT_EQ(dialog.CBO_gfxSheme->itemText(4).toStdString(), "-1");

  // The player's pick counts all the same.
  pickScheme(4);
  EXPECT_EQ(shown(), best);
  // A position set by the program that shows the same text is no change...
  dialog.CBO_res->setCurrentIndex(0);
  // The preset had put the resolution at position 2, so the position did move; only the text
  // stayed "-1".
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 4);
  // ...but a check set by the program is.
  dialog.CBX_shader->setChecked(false);
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 0);

  // Picking the scheme again also returns the resolution to position 2. The move to 1 still shows
  // the same text, so it is activated() that must drop the scheme to 0.
  pickScheme(4);
  dialog.CBO_res->setCurrentIndex(1);
  emit dialog.CBO_res->activated(1);
  EXPECT_EQ(dialog.CBO_gfxSheme->currentIndex(), 0);
}

}  // namespace
