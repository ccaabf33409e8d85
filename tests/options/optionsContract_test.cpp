// The contract every option dialog keeps with the settings file: opening and cancelling (by button or
// Esc) leaves the file byte for byte as it was; accepting writes exactly the dialog's own keys, in its
// order, and leaves every other line where and as it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QTest>
#include <array>
#include <functional>
#include <memory>

#include "kit/menuServices.h"
#include "options/avatar.h"
#include "options/optionsDialog.h"
#include "options/options_color.h"
#include "options/options_controls.h"
#include "options/options_debug.h"
#include "options/options_graphics.h"
#include "options/options_player.h"
#include "options/options_sound.h"
#include "options/ship.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "singleplayer/singleRecord.h"
#include "singleplayer/uEncrypt.h"
#include "controlKeys.h"
#include "playerOptionsWithItsDialogs.h"
#include "testSupport.h"

namespace {

struct Contract {
  const char* name;
  std::function<std::unique_ptr<OptionsDialog>()> make;
  const char* section;
  std::vector<std::string> keys;  // every key the dialog writes, in the order it writes them
  bool closesOnEsc = true;
  // Settings the fixture holds besides the defaults, {section, key, value}: what a dialog reads and
  // keeps as it is when it is already in that state (the progress record, already read).
  std::vector<std::array<std::string, 3>> presets = {};
};

// The controls dialog writes its devices' keys, then the actions' keys in the list's order, then
// the weapon switch.
std::vector<std::string> controlsKeys() {
  std::vector<std::string> keys = {"mouse_sense", "mouse_smooth", "mouse_invertY", "joy_use", "joy_sense",
                                   "joy_invertY"};
  for (const ControlKeyRow& row : controlKeyRows) keys.push_back(row.setting);
  keys.push_back("weapon_switch");
  return keys;
}

std::string printName(const ::testing::TestParamInfo<Contract>& info) { return info.param.name; }

const std::vector<Contract>& contracts() {
  static const std::vector<Contract> rows = {
      {"sound", [] { return std::make_unique<TFRM_optionsSound>(); }, "audio",
       {"sound_active", "music_active", "sound_volume", "music_volume"}},
      {"graphics", [] { return std::make_unique<TFRM_optionsGraphics>(); }, "gfx",
       {"video_mode", "video_depth", "video_wnd", "d3d_trippleBuffering", "d3d_shader", "d3d_waterReflection",
        "d3d_simpleItem", "d3d_noFlares", "g_particleDetail", "view_clipDist", "d3d_mipmapping",
        "d3d_levelObjectDetail"}},
      {"debug", [] { return std::make_unique<TFRM_optionsDebug>(); }, "debug",
       {"warn_level", "stats", "allWeapons", "time_factor", "time_smooth", "no_collision", "show_netPlayer",
        "show_dPlay", "show_main", "create_items", "no_fog", "no_bsp", "bot_active", "countDown", "noHit"},
       false},
      {"player", [] { return std::make_unique<PlayerOptionsWithItsDialogs>(); }, "player",
       {"name", "color_red", "color_green", "color_blue", "ship", "avatar", "skin"},
       true,
       {{"single", "status", encryptString(emptySingleStatus)}, {"single", "result", "none"}}},
      {"controls", [] { return std::make_unique<TFRM_optionsControls>(); }, "input",
       controlsKeys()},
  };
  return rows;
}

struct Line {
  std::string section;  // lower case
  std::string key;      // lower case; empty for a section line, comment or blank
  std::string text;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<Line> linesOf(const std::string& bytes) {
  std::vector<Line> out;
  std::string section;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string text = bytes.substr(start, end - start);
    start = end + 2;
    const std::string t = settings::trimBlanks(text);
    Line line{section, "", text};
    if (!t.empty() && t.front() == '[') {
      section = lower(t.substr(1, t.find(']') - 1));
      line.section = section;
    } else if (const auto eq = text.find('='); eq != std::string::npos && !t.empty() && t.front() != ';') {
      line.key = lower(settings::trimBlanks(text.substr(0, eq)));
    }
    out.push_back(line);
  }
  return out;
}

bool isDialogKey(const Line& line, const Contract& c) {
  if (line.section != lower(c.section) || line.key.empty()) return false;
  for (const std::string& k : c.keys)
    if (lower(k) == line.key) return true;
  return false;
}

QAbstractButton* buttonNamed(QWidget* dialog, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (auto* b = dialog->findChild<QAbstractButton*>(name)) return b;
  return nullptr;
}

class OptionsContract : public SettingsFolderTest, public ::testing::WithParamInterface<Contract> {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    // Music hooks that do nothing: the sound dialog calls them on accept.
    setMusicHooks([] {}, [] {});
    ASSERT_TRUE(writeDefaultSettings(folder.path("varnix.ini")));
    // Lines that belong to nobody: a comment, a foreign section and a key the game alone knows.
    folder.write("varnix.ini", folder.read("varnix.ini") + "; kept by hand\r\n[foreign]\r\nkeep=me\r\n");
    if (!GetParam().presets.empty()) {
      settings::IniDocument doc = settings::IniDocument::parse(folder.read("varnix.ini"));
      for (const auto& [section, key, value] : GetParam().presets) doc.set(section, key, value);
      folder.write("varnix.ini", doc.serialize());
    }
    original = folder.read("varnix.ini");
  }
  void TearDown() override {
    setMainWindowServices({});
    SettingsFolderTest::TearDown();
  }
  std::string original;
};

TEST_P(OptionsContract, CancelAndEscLeaveTheFileUntouched) {
  const Contract& c = GetParam();
  auto dialog = c.make();
  dialog->prepare();
  QAbstractButton* cancel = buttonNamed(dialog.get(), {"BTN_cancel", "BTN_cancle"});
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  EXPECT_EQ(folder.read("varnix.ini"), original);

  dialog->prepare();
  dialog->show();
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_EQ(dialog->isVisible(), !c.closesOnEsc);
  EXPECT_EQ(folder.read("varnix.ini"), original);
}

TEST_P(OptionsContract, AcceptWritesExactlyTheDialogsKeys) {
  const Contract& c = GetParam();
  // Without the dialog's keys in the file, accepting must add each of them, and nothing else.
  std::string without;
  std::vector<Line> others;
  for (const Line& line : linesOf(original)) {
    if (isDialogKey(line, c)) continue;
    without += line.text + "\r\n";
    others.push_back(line);
  }
  folder.write("varnix.ini", without);

  auto dialog = c.make();
  dialog->prepare();
  QAbstractButton* ok = buttonNamed(dialog.get(), {"BTN_accept", "BTN_ok"});
  ASSERT_NE(ok, nullptr);
  ok->click();

  std::vector<std::string> written;
  std::vector<std::string> rest;
  for (const Line& line : linesOf(folder.read("varnix.ini"))) {
    if (isDialogKey(line, c)) {
      written.push_back(line.key);
    } else {
      rest.push_back(line.text);
    }
  }
  std::vector<std::string> expectedKeys;
  for (const std::string& k : c.keys) expectedKeys.push_back(lower(k));
  EXPECT_EQ(written, expectedKeys);
  std::vector<std::string> otherTexts;
  for (const Line& line : others) otherTexts.push_back(line.text);
  EXPECT_EQ(rest, otherTexts);
}

INSTANTIATE_TEST_SUITE_P(EveryOptionDialog, OptionsContract, ::testing::ValuesIn(contracts()), printName);

}  // namespace
