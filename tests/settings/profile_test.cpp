#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <regex>

#include "kit/menuServices.h"
#include "platform/prompter.h"
#include "settings/currentProfile.h"
#include "settings/iniParse.h"
#include "settings/profile.h"
#include "settings/profileStore.h"
#include "settings/profile_new.h"
#include "shell/gameResoruces.h"
#include "singleplayer/progressCode.h"
#include "singleplayer/uEncrypt.h"
#include "scriptedPrompter.h"
#include "testSupport.h"

using platform::MsgButton;

namespace {

const char* const language =
    "[res_messages]\r\n118=Forbidden:\r\n119=\"Delete the profile \"\r\n120=Enter a name.\r\n"
    "121=No blanks, please.\r\n122=At most 15 characters.\r\n123=That profile exists.\r\n";

class Profiles : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    folder.write("language.ini", language);
    loadLanguageTables();
    FRM_profileCreate = &create;
    // What the main window does after a change of profile: show the new profile's progress.
    MainWindowServices services;
    services.showProgressBackground = [this] {
      if (const auto code = progressCode()) backgrounds.push_back(*code);
    };
    setMainWindowServices(std::move(services));
  }
  void TearDown() override {
    setMainWindowServices({});
    FRM_profileCreate = nullptr;
    SettingsFolderTest::TearDown();
  }

  // Opens the dialog as showProfiles does, without its modal run.
  void open(const std::string& userPanel) {
    dialog.prepare(userPanel);
    dialog.show();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (int i = 0; i < dialog.LSV_profiles->topLevelItemCount(); ++i) {
      names.push_back(dialog.LSV_profiles->topLevelItem(i)->text(0).toStdString());
    }
    return names;
  }
  void choose(const std::string& name) {
    for (int i = 0; i < dialog.LSV_profiles->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = dialog.LSV_profiles->topLevelItem(i);
      item->setSelected(item->text(0).toStdString() == name);
    }
  }
  // Types a name into the creation dialog once it runs and presses its OK button.
  void typeNameWhenAsked(const QString& name) {
    QTimer::singleShot(0, [this, name] {
      create.EDT_name->setText(name);
      create.BTN_create->click();
    });
  }
  void press(int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &e);
  }
  // The settings file without the progress record that every selection stores in it.
  std::string settingsWithoutRecord() const {
    return std::regex_replace(folder.read("varnix.ini"), std::regex("status=[^\r]*\r\nresult=none\r\n"), "");
  }

  platform::ScriptedPrompter prompts;
  platform::ScopedPrompter installed{prompts};
  std::vector<std::string> backgrounds;  // the progress codes shown, in order
  TFRM_profileCreate create;
  TFRM_profile dialog;
};

TEST_F(Profiles, FirstStartCreatesTheFolderThenAProfileToSelect) {
  open("");
  EXPECT_TRUE(platform::isDirectory(folder.path("profiles")));
  EXPECT_TRUE(entries().empty());
  EXPECT_FALSE(dialog.BTN_select->isEnabled());
  EXPECT_TRUE(dialog.BTN_create->isEnabled());

  typeNameWhenAsked("ace");
  dialog.BTN_createClick();
  EXPECT_TRUE(dialog.isVisible());  // back after the creation dialog
  EXPECT_EQ(entries(), std::vector<std::string>{"ace"});
  EXPECT_TRUE(dialog.BTN_select->isEnabled());
  EXPECT_EQ(currentProfile, "");  // created, not yet selected

  dialog.BTN_selectClick();
  EXPECT_TRUE(dialog.selectionDone);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(currentProfile, "ace");
  EXPECT_EQ(settingsWithoutRecord(), folder.read("profiles/ace.ini"));
  EXPECT_EQ(folder.log(), "");
}

TEST_F(Profiles, NewProfileFileIsTheDefaultsWithCreatedAndName) {
  std::string error;
  ::mkdir(folder.path("profiles").c_str(), 0755);
  ASSERT_TRUE(writeNewProfile("ace", error)) << error;
  std::string expected = readFixture("settings/fixtures/defaults.ini");
  expected.replace(expected.find("name=unnamed"), 12, "name=ace");
  expected.insert(expected.find("firstStart=1\r\n") + 14, "created=<when>\r\n");
  const std::string got =
      std::regex_replace(folder.read("profiles/ace.ini"), std::regex("created=[^\r\n]+"), "created=<when>");
  EXPECT_EQ(got, expected);
}

struct NameCase {
  const char* name;
  const char* refusal;  // "" when accepted
};

class NewProfileNames : public Profiles, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NewProfileNames, AreCheckedInOrder) {
  folder.write("profiles/taken.ini", "");
  const std::string refusal = checkNewProfileName(GetParam().name);
  EXPECT_EQ(refusal.substr(0, std::string(GetParam().refusal).size()), GetParam().refusal);
  EXPECT_EQ(refusal.empty(), std::string(GetParam().refusal).empty()) << refusal;
}

INSTANTIATE_TEST_SUITE_P(Table, NewProfileNames,
                         ::testing::Values(NameCase{"", "Enter a name."}, NameCase{"   ", "Enter a name."},
                                           NameCase{"two words", "No blanks, please."},
                                           NameCase{" ace", "No blanks, please."},
                                           NameCase{"sixteen_chars_xx", "At most 15 characters."},
                                           NameCase{"a:b", "Forbidden:\r\n \\ / :"},
                                           NameCase{"../up", "Forbidden:"},
                                           NameCase{"taken", "That profile exists."},
                                           NameCase{"TAKEN", "That profile exists."},
                                           NameCase{"Taken", "That profile exists."},
                                           NameCase{"taken2", ""},
                                           NameCase{"fifteen_chars_x", ""}, NameCase{"ACE-1", ""}));

TEST_F(Profiles, RefusedNameKeepsTheCreationDialogOpen) {
  dialog.prepare("");
  QTimer::singleShot(0, [this] {
    create.EDT_name->setText("two words");
    create.BTN_create->click();
    EXPECT_TRUE(create.isVisible());
    create.BTN_cancel->click();
  });
  EXPECT_EQ(createProfileDialog(), "");
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].text, "No blanks, please.");
  EXPECT_FALSE(folder.exists("profiles/two words.ini"));
}

TEST_F(Profiles, SwitchingStoresTheOutgoingProfileFirst) {
  folder.write("profiles/alpha.ini", "[player]\r\nname=alpha\r\nship=1\r\n");
  folder.write("profiles/beta.ini", "[player]\r\nname=beta\r\nship=5\r\n");
  folder.write("varnix.ini", "[player]\r\nname=alpha\r\nship=3\r\n");  // changed since the last close
  currentProfile = "alpha";
  open("user: alpha");
  EXPECT_EQ(entries(), (std::vector<std::string>{"alpha", "beta"}));
  choose("beta");
  dialog.BTN_selectClick();
  EXPECT_EQ(folder.read("profiles/alpha.ini"), "[player]\r\nname=alpha\r\nship=3\r\n");
  EXPECT_EQ(settingsWithoutRecord(), "[player]\r\nname=beta\r\nship=5\r\n\r\n[single]\r\n");
  EXPECT_EQ(currentProfile, "beta");
}

// The background follows the profile selected, read once its settings are the active ones.
TEST_F(Profiles, SelectionShowsTheProgressOfTheSelectedProfile) {
  folder.write("profiles/alpha.ini", "[single]\r\nstatus=" + encryptString("000-000-031-status") + "\r\n");
  folder.write("profiles/beta.ini", "[single]\r\nstatus=" + encryptString("031-000-000-status") + "\r\n");
  folder.write("varnix.ini", folder.read("profiles/alpha.ini"));
  currentProfile = "alpha";
  open("user: alpha");
  choose("beta");
  dialog.BTN_selectClick();
  EXPECT_EQ(currentProfile, "beta");
  EXPECT_EQ(backgrounds, std::vector<std::string>{"100"});
}

TEST_F(Profiles, EscapeSelectsTheReturnProfileOnlyWhenThereIsOne) {
  folder.write("profiles/ace.ini", "[player]\r\nname=ace\r\n");
  open("");
  press(Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());  // first start: Esc does nothing
  EXPECT_EQ(currentProfile, "");

  open("user: ace");
  press(Qt::Key_Escape);
  EXPECT_TRUE(dialog.selectionDone);
  EXPECT_EQ(currentProfile, "ace");
  EXPECT_EQ(settingsWithoutRecord(), "[player]\r\nname=ace\r\n\r\n[single]\r\n");
}

// The list's cursor is on the chosen entry or nowhere: the keyboard's focus alone chooses nothing, the
// first move chooses the first entry, every move chooses where it lands, and Select and Delete follow.
TEST_F(Profiles, MovingInTheListSelects) {
  for (const char* name : {"alpha", "beta", "gamma"}) folder.write(std::string("profiles/") + name + ".ini", "");
  open("");
  prompts.answer(MsgButton::yes);
  const int focus = -1;
  const std::pair<int, const char*> moves[] = {
      {focus, ""},          {Qt::Key_Down, "alpha"}, {Qt::Key_Down, "beta"},  {Qt::Key_End, "gamma"},
      {Qt::Key_Up, "beta"}, {Qt::Key_Delete, ""},    {Qt::Key_Down, "alpha"}, {Qt::Key_Down, "gamma"}};
  for (const auto& [key, expected] : moves) {
    if (key == focus) {
      QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
      QApplication::sendEvent(dialog.LSV_profiles, &e);
    } else {
      QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(key == Qt::Key_Delete ? static_cast<QWidget*>(&dialog) : dialog.LSV_profiles, &e);
    }
    const QTreeWidgetItem* cursor = dialog.LSV_profiles->currentItem();
    EXPECT_EQ(cursor ? cursor->text(0).toStdString() : "", expected) << expected;
    EXPECT_EQ(dialog.selectedName(), expected);
    EXPECT_EQ(dialog.LSV_profiles->selectedItems().size(), *expected ? 1 : 0);
    EXPECT_EQ(dialog.BTN_select->isEnabled(), *expected != 0) << expected;
    EXPECT_EQ(dialog.BTN_delete->isEnabled(), *expected != 0) << expected;
  }
  EXPECT_FALSE(folder.exists("profiles/beta.ini"));
  dialog.BTN_selectClick();
  EXPECT_EQ(currentProfile, "gamma");
}

TEST_F(Profiles, ClosingIsRefusedWithoutASelection) {
  folder.write("profiles/ace.ini", "");
  open("");
  dialog.LSV_profiles->clearSelection();
  EXPECT_FALSE(dialog.close());
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(Profiles, DeletedCurrentProfileIsNotWrittenBackBySelectingAnother) {
  folder.write("profiles/alpha.ini", "[player]\r\nname=alpha\r\n");
  folder.write("profiles/beta.ini", "[player]\r\nname=beta\r\n");
  folder.write("varnix.ini", "[player]\r\nname=alpha\r\n");
  currentProfile = "alpha";
  open("user: alpha");
  choose("alpha");
  prompts.answer(MsgButton::yes);
  press(Qt::Key_Delete);
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].text, "Delete the profile alpha");
  EXPECT_FALSE(folder.exists("profiles/alpha.ini"));
  EXPECT_EQ(entries(), std::vector<std::string>{"beta"});
  EXPECT_FALSE(dialog.BTN_select->isEnabled());
  choose("beta");
  dialog.BTN_selectClick();
  EXPECT_FALSE(folder.exists("profiles/alpha.ini"));
  EXPECT_EQ(currentProfile, "beta");
}

TEST_F(Profiles, CapitalExtensionIsListedWholeAndCannotBeSelected) {
  folder.write("profiles/ACE.INI", "[player]\r\nname=ACE\r\n");
  folder.write("varnix.ini", "[player]\r\nname=x\r\n");
  open("");
  EXPECT_EQ(entries(), std::vector<std::string>{"ACE.INI"});
  choose("ACE.INI");
  dialog.BTN_selectClick();
  EXPECT_FALSE(dialog.selectionDone);
  EXPECT_NE(folder.log().find("Could not write new profile to varnix.ini! [114]\r\n"), std::string::npos);
  EXPECT_EQ(folder.read("varnix.ini"), "[player]\r\nname=x\r\n");  // the settings are not lost
}

TEST_F(Profiles, UnusableSettingsFileFailsTheSelectionWithItsCode) {
  folder.write("profiles/ace.ini", "[player]\r\nname=ace\r\n");
  folder.write("profiles/old.ini", "[player]\r\nname=old\r\n");

  ::mkdir(folder.path("varnix.ini").c_str(), 0755);
  open("");
  choose("ace");
  dialog.BTN_selectClick();
  EXPECT_NE(folder.log().find("Could not create varnix.ini! [112]\r\n"), std::string::npos);
  ::rmdir(folder.path("varnix.ini").c_str());

  folder.write("varnix.ini", "[player]\r\nname=old\r\nship=4\r\n");
  ::chmod(folder.path("varnix.ini").c_str(), 0444);
  currentProfile = "old";
  dialog.BTN_selectClick();
  EXPECT_NE(folder.log().find("Could not delete varnix.ini! [117]\r\n"), std::string::npos);
  EXPECT_EQ(currentProfile, "old");
  EXPECT_EQ(folder.read("profiles/old.ini"), "[player]\r\nname=old\r\nship=4\r\n");
  EXPECT_EQ(folder.read("profiles/ace.ini"), "[player]\r\nname=ace\r\n");
  EXPECT_FALSE(dialog.selectionDone);
}

TEST_F(Profiles, DamagedProfileFilesAreListedAndSelectable) {
  folder.write("profiles/empty.ini", "");
  folder.write("profiles/binary.ini", std::string("\0\xFF\x01[", 4));
  folder.write("profiles/dir.ini/x", "");  // a folder is not a profile
  open("");
  EXPECT_EQ(entries(), (std::vector<std::string>{"binary", "empty"}));
  choose("binary");
  dialog.BTN_selectClick();
  EXPECT_EQ(currentProfile, "binary");
  choose("empty");
  dialog.BTN_selectClick();
  EXPECT_EQ(currentProfile, "empty");
  EXPECT_EQ(settingsWithoutRecord(), "[single]\r\n");
}

}  // namespace
