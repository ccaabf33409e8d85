// The binder's rows, one table for every kind: a stored text, what the control shows when the dialog
// opens, what the player does (if anything), and what accepting writes. The rows are the real dialogs'
// rows where a dialog has one of the kind, so a row also pins that dialog's control (its range, its
// inversion) to its key; the kinds no dialog uses are tried on a small dialog of the test's own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/menuServices.h"
#include "kit/widgets.h"
#include "options/iniBinder.h"
#include "options/options_controls.h"
#include "options/options_debug.h"
#include "options/options_graphics.h"
#include "options/options_sound.h"
#include "platform/cp1252.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "playerOptionsWithItsDialogs.h"
#include "testSupport.h"

namespace {

namespace test {
constexpr settings::Key<settings::Text> text{"t", "text", std::nullopt};
constexpr settings::Key<int> count{"t", "count", std::nullopt};
}  // namespace test

// The kinds of row no option dialog uses today.
class BareDialog : public OptionsDialog {
 public:
  BareDialog() : OptionsDialog("FRM_bare", "Bare", QSize(200, 100), false) {
    auto* outer = new QVBoxLayout(this);
    EDT_text = new QLineEdit(this);
    EDT_text->setObjectName("EDT_text");
    SPN_count = new QSpinBox(this);
    SPN_count->setObjectName("SPN_count");
    SPN_count->setRange(0, 99);
    outer->addWidget(EDT_text);
    outer->addWidget(SPN_count);
    addOkCancel(outer);
    binder = IniBinder{{IniBinder::text(*EDT_text, test::text), IniBinder::value(*SPN_count, test::count)}};
  }
  QLineEdit* EDT_text;
  QSpinBox* SPN_count;
};

enum class Dialog { bare, sound, graphics, debug, controls, player };

std::unique_ptr<OptionsDialog> make(Dialog d) {
  switch (d) {
    case Dialog::bare: return std::make_unique<BareDialog>();
    case Dialog::sound: return std::make_unique<TFRM_optionsSound>();
    case Dialog::graphics: return std::make_unique<TFRM_optionsGraphics>();
    case Dialog::debug: return std::make_unique<TFRM_optionsDebug>();
    case Dialog::controls: return std::make_unique<TFRM_optionsControls>();
    case Dialog::player: return std::make_unique<PlayerOptionsWithItsDialogs>();
  }
  return nullptr;
}

// What a control shows, as text: a position or a value as its number, a check as checked/unchecked.
std::string shown(QWidget* control) {
  if (auto* f = qobject_cast<FloatEdit*>(control)) return f->text().toStdString();
  if (auto* e = qobject_cast<QLineEdit*>(control)) return platform::toCp1252(e->text());
  if (auto* l = qobject_cast<QComboBox*>(control)) return std::to_string(l->currentIndex());
  if (auto* b = qobject_cast<QAbstractSlider*>(control)) return std::to_string(b->value());
  if (auto* s = qobject_cast<QSpinBox*>(control)) return std::to_string(s->value());
  if (auto* g = qobject_cast<QGroupBox*>(control)) return g->isChecked() ? "checked" : "unchecked";
  if (auto* c = qobject_cast<QAbstractButton*>(control)) return c->isChecked() ? "checked" : "unchecked";
  if (auto* shape = qobject_cast<ColorShape*>(control)) {
    const QColor c = shape->color();
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
  }
  return "?";
}

// As the player types: the old text selected and replaced.
std::function<void(QWidget*)> typing(const char* text) {
  return [text](QWidget* w) {
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
  };
}
std::function<void(QWidget*)> picking(int position) {
  return [position](QWidget* w) { qobject_cast<QComboBox*>(w)->setCurrentIndex(position); };
}
std::function<void(QWidget*)> checking(bool on) {
  return [on](QWidget* w) { qobject_cast<QAbstractButton*>(w)->setChecked(on); };
}

struct Case {
  const char* name;
  Dialog dialog;
  const char* control;
  const char* section;
  const char* key;
  const char* stored;  // nullptr: the key is missing
  std::string shown;
  const char* saved;
  std::function<void(QWidget*)> edit = {};  // the player's change after the opening, if any
  // Other lines of the section, which saving must leave as they are.
  std::vector<std::pair<std::string, std::string>> others = {};
};

std::string printName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> rows = {
      // A text row: the text as stored, blanks and all, and back as it stands.
      {"textKeepsItsBlanks", Dialog::bare, "EDT_text", "t", "text", "  office  ", "  office  ", "  office  "},
      {"textInWindows1252", Dialog::bare, "EDT_text", "t", "text", "caf\xE9", "caf\xE9", "caf\xE9"},
      {"textMissingIsEmpty", Dialog::bare, "EDT_text", "t", "text", nullptr, "", ""},
      {"textTyped", Dialog::bare, "EDT_text", "t", "text", "old", "old", "new one", typing("new one")},
      // An integer field, clamped to its range.
      {"fieldInRange", Dialog::bare, "SPN_count", "t", "count", "15", "15", "15"},
      {"fieldAboveItsRange", Dialog::bare, "SPN_count", "t", "count", "150", "99", "99"},

      // A bar: the value clamped to the bar's range on loading, and saved clamped.
      {"soundVolumeAbove", Dialog::sound, "TRB_sound", "audio", "sound_volume", "150", "100", "100"},
      {"soundVolumeBelow", Dialog::sound, "TRB_sound", "audio", "sound_volume", "-5", "0", "0"},
      {"soundVolumeInRange", Dialog::sound, "TRB_sound", "audio", "sound_volume", "55", "55", "55"},
      {"soundVolumeNoNumber", Dialog::sound, "TRB_sound", "audio", "sound_volume", "loud", "0", "0"},
      {"musicVolumeAbove", Dialog::sound, "TRB_music", "audio", "music_volume", "150", "100", "100"},
      {"musicVolumeBelow", Dialog::sound, "TRB_music", "audio", "music_volume", "-5", "0", "0"},
      {"musicVolumeInRange", Dialog::sound, "TRB_music", "audio", "music_volume", "55", "55", "55"},
      {"musicVolumeNoNumber", Dialog::sound, "TRB_music", "audio", "music_volume", "loud", "0", "0"},
      {"mouseSenseAbove", Dialog::controls, "TBR_mouseSense", "input", "mouse_sense", "40", "25", "25"},
      {"joySenseBelow", Dialog::controls, "TBR_joySense", "input", "joy_sense", "0", "1", "1"},

      // A check: any number but 0 is on, anything else off; written as 1 or 0.
      {"checkOn", Dialog::debug, "CBX_stats", "debug", "stats", "1", "checked", "1"},
      {"checkAnyNumberIsOn", Dialog::debug, "CBX_stats", "debug", "stats", "2", "checked", "1"},
      {"checkAWordIsOff", Dialog::debug, "CBX_stats", "debug", "stats", "yes", "unchecked", "0"},
      {"checkMissingIsOff", Dialog::debug, "CBX_botActive", "debug", "bot_active", nullptr, "unchecked", "0"},
      // The weapon switch has a key of its own; the game's weapon_autoswitch stays as it was.
      {"weaponSwitchUnchecked", Dialog::controls, "CBX_autoSwitchWeapon", "input", "weapon_switch", "1", "checked",
       "0", checking(false), {{"weapon_autoswitch", "1"}}},
      // A checkable group.
      {"groupOff", Dialog::sound, "CBX_playMusic", "audio", "music_active", "0", "unchecked", "0"},
      {"groupOn", Dialog::sound, "CBX_playMusic", "audio", "music_active", "1", "checked", "1"},
      // The high-resolution items box shows the negation of the game's simple-items switch.
      {"invertedOff", Dialog::graphics, "CBX_highresItems", "gfx", "d3d_simpleItem", "0", "checked", "0"},
      {"invertedOn", Dialog::graphics, "CBX_highresItems", "gfx", "d3d_simpleItem", "1", "unchecked", "1"},
      {"invertedAnyNumber", Dialog::graphics, "CBX_highresItems", "gfx", "d3d_simpleItem", "2", "unchecked", "1"},
      // The mouse's group is checked when the joystick is not in use.
      {"invertedGroup", Dialog::controls, "GRP_mouse", "input", "joy_use", "1", "unchecked", "1"},
      {"invertedGroupMissing", Dialog::controls, "GRP_mouse", "input", "joy_use", nullptr, "checked", "0"},

      // A list position; one the list does not have shows no entry and is kept until the player picks.
      {"positionListed", Dialog::debug, "CBO_warnLevel", "debug", "warn_level", "2", "2", "2"},
      {"positionMissing", Dialog::debug, "CBO_warnLevel", "debug", "warn_level", nullptr, "0", "0"},
      {"positionUnlistedKept", Dialog::debug, "CBO_warnLevel", "debug", "warn_level", "7", "-1", "7"},
      {"positionUnlistedThenPicked", Dialog::debug, "CBO_warnLevel", "debug", "warn_level", "7", "-1", "1",
       picking(1)},

      // A number shows three decimals and keeps the file's text until the player types a number.
      {"numberSmooth", Dialog::debug, "EDT_timeSmooth", "debug", "time_smooth", "0.699219", "0.699", "0.699219"},
      {"numberSmoothWhole", Dialog::debug, "EDT_timeSmooth", "debug", "time_smooth", "1", "1.000", "1"},
      {"numberSmoothNoNumber", Dialog::debug, "EDT_timeSmooth", "debug", "time_smooth", "fast", "0.000", "fast"},
      {"numberSmoothEmpty", Dialog::debug, "EDT_timeSmooth", "debug", "time_smooth", "", "0.000", ""},
      {"numberFactor", Dialog::debug, "EDT_timeFactor", "debug", "time_factor", "0.699219", "0.699", "0.699219"},
      {"numberFactorWhole", Dialog::debug, "EDT_timeFactor", "debug", "time_factor", "1", "1.000", "1"},
      {"numberFactorNoNumber", Dialog::debug, "EDT_timeFactor", "debug", "time_factor", "fast", "0.000", "fast"},
      {"numberFactorEmpty", Dialog::debug, "EDT_timeFactor", "debug", "time_factor", "", "0.000", ""},
      {"numberTypedOverNoNumber", Dialog::debug, "EDT_timeFactor", "debug", "time_factor", "fast", "0.000", "2.5",
       typing("2.5")},
      {"numberTyped", Dialog::debug, "EDT_timeSmooth", "debug", "time_smooth", "0.699219", "0.699", "0.25",
       typing("0.25")},

      // A custom row: the player's colour, a component read as a byte as everywhere else.
      {"colourComponent", Dialog::player, "SHP_color", "player", "color_red", "190", "190,52,28", "190",
       {}, {{"color_green", "52"}, {"color_blue", "28"}}},
      {"colourComponentWraps", Dialog::player, "SHP_color", "player", "color_red", "300", "44,52,28", "44",
       {}, {{"color_green", "52"}, {"color_blue", "28"}}},
  };
  return rows;
}

class BinderRows : public SettingsFolderTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    // Music hooks that do nothing: the sound dialog calls them on accept.
    setMusicHooks([] {}, [] {});
  }
  void TearDown() override {
    setMainWindowServices({});
    SettingsFolderTest::TearDown();
  }
};

TEST_P(BinderRows, StoredTextIsShownAndSavedAsTheRowSays) {
  const Case& c = GetParam();
  std::string text = std::string("[") + c.section + "]\r\n";
  if (c.stored) text += std::string(c.key) + "=" + c.stored + "\r\n";
  for (const auto& [key, value] : c.others) text += key + "=" + value + "\r\n";
  folder.write("varnix.ini", text);

  auto dialog = make(c.dialog);
  dialog->prepare();
  QWidget* control = dialog->findChild<QWidget*>(c.control);
  ASSERT_NE(control, nullptr) << c.control;
  EXPECT_EQ(shown(control), c.shown);
  if (c.edit) c.edit(control);
  QAbstractButton* ok = dialog->findChild<QAbstractButton*>("BTN_accept");
  ASSERT_NE(ok, nullptr);
  ok->click();
  EXPECT_EQ(stored(c.section, c.key), c.saved);
  for (const auto& [key, value] : c.others) EXPECT_EQ(stored(c.section, key.c_str()), value) << key;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BinderRows, ::testing::ValuesIn(cases()), printName);

// Rows load in table order and save by rank, rows of one rank in table order.
TEST(BinderOrder, LoadsInTableOrderAndSavesByRank) {
  std::vector<std::string> calls;
  auto row = [&calls](const char* name, int rank) {
    return IniBinder::custom([&calls, name] { calls.push_back(std::string("load ") + name); },
                             [&calls, name] { calls.push_back(std::string("save ") + name); })
        .savedAtRank(rank);
  };
  const IniBinder binder{{row("a", 0), row("b", 1), row("c", 0), row("d", 1), row("e", 2), row("f", 0)}};
  binder.load();
  binder.save();
  EXPECT_EQ(calls, (std::vector<std::string>{"load a", "load b", "load c", "load d", "load e", "load f", "save a",
                                             "save c", "save f", "save b", "save d", "save e"}));
}

}  // namespace
