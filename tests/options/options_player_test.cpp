/*
 * Exercises the player dialog: refused and accepted names, medal skins, and the craft and colour
 * dialogs opened from it. The fixture points the global dialog pointers at its own members,
 * installs a scripted prompter, records the names passed to showUser, and makes "ace" the current
 * profile. A test calls prepare() to load varnix.ini, works the controls, then checks the stored
 * keys, the profile files and currentProfile. Where a click opens a second dialog, a zero-delay
 * timer set beforehand operates it, because the click returns only after that dialog has closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "kit/menuPictures.h"
#include "kit/menuServices.h"
#include "kit/widgets.h"
#include "options/avatar.h"
#include "options/options_color.h"
#include "options/options_player.h"
#include "options/ship.h"
#include "platform/prompter.h"
#include "settings/currentProfile.h"
#include "settings/iniParse.h"
#include "shell/gameResoruces.h"
#include "singleplayer/uEncrypt.h"
#include "scriptedPrompter.h"
#include "testSupport.h"

using platform::MsgButton;
using platform::MsgKind;

namespace {

const char* const language =
    "[res_messages]\r\n118=Forbidden:\r\n120=Enter a name.\r\n121=No blanks, please.\r\n"
    "122=At most 15 characters.\r\n123=That profile exists.\r\n";

// Five craft pictures, each one colour, so a test can tell which one a window shows.
const QColor craftColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};

// Makes a 40 by 8 picture in which picture i fills the columns from i * 8 to i * 8 + 7. PNG loses
// nothing, so tests can compare pixel colours exactly.
std::string craftStrip() {
  QImage img(5 * 8, 8, QImage::Format_RGB32);
  for (int i = 0; i < 5; ++i)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) img.setPixelColor(i * 8 + x, y, craftColours[i]);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The result starts as "win" so that a test can see it turn to "none" once the record has been
// read. The record itself is stored through encryptString().
std::string settingsFile(const std::string& name, const std::string& record, const char* skin = "0") {
  return "[player]\r\nname=" + name + "\r\ncolor_red=190\r\ncolor_green=52\r\ncolor_blue=28\r\nship=4\r\nskin=" +
         skin + "\r\navatar=2\r\n\r\n[single]\r\nstatus=" + encryptString(record) + "\r\nresult=win\r\n";
}

class PlayerOptions : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    folder.write("language.ini", language);
    loadLanguageTables();
    FRM_ship = &ship;
    FRM_avatar = &avatar;
    FRM_playerColor = &color;
    MainWindowServices services;
    services.showUser = [this](const std::string& name) { shownUsers.push_back(name); };
    setMainWindowServices(services);
    useProfile("ace", "000-000-000-status");
  }
  void TearDown() override {
    // The showUser hook captures this fixture and the globals point at its members, so they are
    // reset before those members are destroyed and nothing is left dangling.
    setMainWindowServices({});
    FRM_ship = nullptr;
    FRM_avatar = nullptr;
    FRM_playerColor = nullptr;
    // The picture strip is shared state outside the fixture; left loaded, it would carry over into
    // the next test.
    menuPictures().ship.clear();
    SettingsFolderTest::TearDown();
  }
  // The named profile is current, its settings in varnix.ini and in its own file.
  void useProfile(const std::string& name, const std::string& record, const char* skin = "0") {
    folder.write("varnix.ini", settingsFile(name, record, skin));
    folder.write("profiles/" + name + ".ini", settingsFile(name, record, skin));
    currentProfile = name;
  }
  // Goes through a whole opening and accept. After a refusal the dialog is still open, and the
  // caller has to close it.
  void rename(const QString& name) {
    dialog.prepare();
    dialog.EDT_name->setText(name);
    dialog.BTN_accept->click();
  }

  // Must be declared before installed, which is given a reference to it: members are built in this
  // order and destroyed in reverse, so the prompter outlives the scope object.
  platform::ScriptedPrompter prompts;
  platform::ScopedPrompter installed{prompts};
  std::vector<std::string> shownUsers;
  TFRM_ship ship;
  TFRM_avatar avatar;
  TFRM_playerColor color;
  TFRM_optionsPlayer dialog;
};

struct RefusedName {
  const char* name;
  const char* message;  // the start of the text shown
};

TEST_F(PlayerOptions, RefusedNewNamesShowTheirMessageAndChangeNothing) {
  // An empty file is enough to make a name count as existing.
  folder.write("profiles/taken.ini", "");
  folder.write("profiles/sixteen_chars_xx.ini", "");
  // Names that break two rules pin down which message wins. "sixteen_chars_yy" has 16 characters,
  // one above the limit. Three blanks count as no name rather than as a name with blanks, and "
  // ace" is refused instead of being trimmed to the current name.
  const RefusedName cases[] = {
      {"taken", "That profile exists."},
      {"sixteen_chars_xx", "That profile exists."},  // existing comes before too long
      {"sixteen_chars_yy", "At most 15 characters."},
      {"  sixteen_chars_yy  ", "At most 15 characters."},  // too long comes before blanks
      {"   ", "Enter a name."},
      {"", "Enter a name."},
      {"two words", "No blanks, please."},
      {" ace", "No blanks, please."},
      {"a b:c", "No blanks, please."},  // blanks come before the characters
      {"a:b", "Forbidden:\r\n \\ / :"},
      {"../up", "Forbidden:"},
  };
  for (const RefusedName& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous round's prompt, so that a count of one below means exactly one message
    // for this name.
    prompts.clear();
    rename(c.name);
    ASSERT_EQ(prompts.asked().size(), 1u);
    const platform::PromptRequest& asked = prompts.asked()[0];
    // Only the start is compared, because the message about forbidden characters goes on with the
    // list of them.
    EXPECT_EQ(asked.text.substr(0, std::string(c.message).size()), c.message);
    EXPECT_EQ(asked.kind, MsgKind::confirmation);
    ASSERT_EQ(asked.buttons.size(), 1u);
    EXPECT_EQ(asked.buttons[0].id, MsgButton::ok);
    EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
    EXPECT_EQ(currentProfile, "ace");
    EXPECT_TRUE(shownUsers.empty());
    EXPECT_TRUE(folder.exists("profiles/ace.ini"));
    EXPECT_EQ(stored("player", "name"), "ace");
    dialog.reject();
  }
}

TEST_F(PlayerOptions, RefusalsForAnExistingOrLongNameGiveTheNameFieldTheFocus) {
  folder.write("profiles/taken.ini", "");
  struct Case {
    const char* name;
    bool focused;
  } cases[] = {{"taken", true}, {"sixteen_chars_yy", true}, {"two words", false}, {"a:b", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.prepare();
    dialog.show();
    // A widget has the focus only while its window is active, so hasFocus() below would be false
    // for every case without this.
    QApplication::setActiveWindow(&dialog);
    dialog.EDT_name->setText(c.name);
    // Moves the focus away from the name field first, so finding it there afterwards means the
    // refusal put it there.
    dialog.BTN_accept->setFocus();
    dialog.BTN_accept->click();
    EXPECT_EQ(dialog.EDT_name->hasFocus(), c.focused);
    dialog.reject();
  }
}

TEST_F(PlayerOptions, RenamingMovesTheProfileAndShowsTheNewName) {
  rename("bob");
  EXPECT_TRUE(prompts.asked().empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(folder.exists("profiles/ace.ini"));
  ASSERT_TRUE(folder.exists("profiles/bob.ini"));
  EXPECT_EQ(currentProfile, "bob");
  EXPECT_EQ(shownUsers, std::vector<std::string>{"bob"});
  EXPECT_EQ(stored("player", "name"), "bob");
  // The profile file is the settings, written under the new name.
  EXPECT_EQ(folder.read("profiles/bob.ini"), folder.read("varnix.ini"));
  // The craft, avatar and colour come from the file written by the fixture; renaming must carry
  // them over unchanged.
  EXPECT_EQ(stored("player", "ship"), "4");
  EXPECT_EQ(stored("player", "avatar"), "2");
  EXPECT_EQ(stored("player", "color_red"), "190");
  EXPECT_EQ(stored("single", "result"), "none");
}

TEST_F(PlayerOptions, AnUnchangedNameIsNotCheckedEvenWhenItWouldFail) {
  // Its own file exists and it is too long: both checks would refuse it as a new name.
  useProfile("sixteen_chars_xx", "000-000-000-status");
  dialog.prepare();
  dialog.BTN_accept->click();
  EXPECT_TRUE(prompts.asked().empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Accepting without a new name still reports the user and writes the profile file.
  EXPECT_EQ(shownUsers, std::vector<std::string>{"sixteen_chars_xx"});
  EXPECT_EQ(folder.read("profiles/sixteen_chars_xx.ini"), folder.read("varnix.ini"));
}

TEST_F(PlayerOptions, AHandEditedNameLeadingOutOfTheProfileFolderNeverBecomesTheProfile) {
  useProfile("ace", "000-000-000-status");
  // Only varnix.ini gets the strange name; currentProfile remains "ace", and that is what must
  // decide where the profile is written.
  folder.write("varnix.ini", settingsFile("../../outside", "000-000-000-status"));
  dialog.prepare();
  dialog.BTN_accept->click();
  EXPECT_EQ(currentProfile, "ace");
  // Taken from profiles/, "../../outside" leads one level above the test folder, so this is where
  // the file would appear if the name were used as a path.
  EXPECT_FALSE(folder.exists("../outside.ini"));
  EXPECT_EQ(folder.read("profiles/ace.ini"), folder.read("varnix.ini"));
}

TEST_F(PlayerOptions, MedalSkinsAreOfferedForCompletedSetsOnly) {
  // The three groups of a record stand for bronze, silver and gold in turn. Here 031 and 063 earn
  // the medal, while 000, 015 and 030 do not, so 015-031-030 offers silver alone. The stored skin
  // is "1" for bronze, "2" for silver, "3" for gold and "0" for none.
  struct Case {
    const char* record;
    const char* storedSkin;
    std::vector<QCheckBox*> offered;
    QCheckBox* check;      // checked by the player, or null
    const char* written;   // [player] skin after Ok
  } cases[] = {
      {"031-000-000-status", "0", {dialog.CBX_bronze}, dialog.CBX_bronze, "1"},
      {"031-000-000-status", "0", {dialog.CBX_bronze}, nullptr, "0"},
      {"000-000-000-status", "0", {}, nullptr, "0"},
      // A skin stored without its medal is checked but hidden, and stored as none.
      {"015-031-030-status", "3", {dialog.CBX_silver}, nullptr, "0"},
      {"063-031-031-status", "0", {dialog.CBX_bronze, dialog.CBX_silver, dialog.CBX_gold}, dialog.CBX_gold, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " skin=" + c.storedSkin);
    // One dialog serves all the rounds, so the boxes are cleared here to keep a check from the
    // previous round out of the next.
    dialog.CBX_bronze->setChecked(false);
    dialog.CBX_silver->setChecked(false);
    dialog.CBX_gold->setChecked(false);
    useProfile("ace", c.record, c.storedSkin);
    dialog.prepare();
    EXPECT_EQ(stored("single", "result"), "none") << "the record was read";
    for (QCheckBox* box : {dialog.CBX_bronze, dialog.CBX_silver, dialog.CBX_gold}) {
      const bool offered = std::find(c.offered.begin(), c.offered.end(), box) != c.offered.end();
      // isHidden() tells whether the box itself was hidden. isVisible() would be false for every
      // box as long as the dialog is not on screen.
      EXPECT_EQ(!box->isHidden(), offered) << box->objectName().toStdString();
      EXPECT_EQ(box->isEnabled(), offered) << box->objectName().toStdString();
    }
    if (c.check) c.check->setChecked(true);
    dialog.BTN_accept->click();
    EXPECT_EQ(stored("player", "skin"), c.written);
  }
}

TEST_F(PlayerOptions, CheckingAMedalUnchecksTheOthersAndAllMayBeUnchecked) {
  // All three medals are earned, so no box is ruled out by the record and only the boxes' effect
  // on each other is tested.
  useProfile("ace", "031-031-031-status", "2");
  dialog.prepare();
  EXPECT_TRUE(dialog.CBX_silver->isChecked());
  EXPECT_EQ(dialog.skinValue(), "2");
  dialog.CBX_gold->setChecked(true);
  EXPECT_FALSE(dialog.CBX_silver->isChecked());
  EXPECT_FALSE(dialog.CBX_bronze->isChecked());
  EXPECT_EQ(dialog.skinValue(), "3");
  dialog.CBX_gold->setChecked(false);
  EXPECT_EQ(dialog.skinValue(), "0");
  dialog.reject();
}

TEST_F(PlayerOptions, CraftButtonStepsAsideForTheCraftDialogAndShowsItsChoice) {
  folder.write("menu/ship.gfx", craftStrip());
  std::string error;
  ASSERT_TRUE(menuPictures().ship.loadFromFile(folder.path("menu/ship.gfx"), error)) << error;
  dialog.prepare();
  EXPECT_EQ(ship.currentShip, 4);
  // Crafts count from 1 and pictures from 0, so ship=4 shows the picture with colour 3.
  EXPECT_EQ(dialog.IMG_ship->pixmap().toImage().pixelColor(0, 0), craftColours[3]);
  dialog.show();
  bool playerHidden = false;
  // Runs inside the craft dialog's event loop, which the click below starts, so it must be queued
  // before that click. Whether the player dialog is hidden has to be noted here, since it is
  // visible again when the click returns.
  QTimer::singleShot(0, [&] {
    playerHidden = !dialog.isVisible();
    ship.CBO_choose->setCurrentIndex(1);
    ship.BTN_ok->click();
  });
  dialog.BTN_ship->click();
  EXPECT_TRUE(playerHidden);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(ship.currentShip, 2);
  EXPECT_EQ(dialog.IMG_ship->pixmap().toImage().pixelColor(0, 0), craftColours[1]);
  dialog.BTN_accept->click();
  EXPECT_EQ(stored("player", "ship"), "2");
}

TEST_F(PlayerOptions, ColourButtonTakesTheColourDialogsColour) {
  dialog.prepare();
  dialog.show();
  QColor openedWith;
  QTimer::singleShot(0, [&] {
    // Read before the swatch is pressed, to show that the colour dialog opened with the player's
    // stored colour. Palette entry 14 then replaces it with 8, 68, 58.
    openedWith = color.SHP_color->color();
    color.palette[14].swatch->pressed();
    color.BTN_accept->click();
  });
  dialog.BTN_color->click();
  EXPECT_EQ(openedWith, QColor(190, 52, 28));
  EXPECT_EQ(dialog.SHP_color->color(), QColor(8, 68, 58));
  dialog.BTN_accept->click();
  EXPECT_EQ(stored("player", "color_red"), "8");
  EXPECT_EQ(stored("player", "color_green"), "68");
  EXPECT_EQ(stored("player", "color_blue"), "58");
}

}  // namespace
