#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "engine/exec.h"
#include "kit/menuServices.h"
#include "kit/widgets.h"
#include "platform/prompter.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "shell/gameResoruces.h"
#include "singleplayer/mapinfo.h"
#include "singleplayer/singleRecord.h"
#include "singleplayer/singleplayer.h"
#include "singleplayer/uEncrypt.h"
#include "scriptedPrompter.h"
#include "testSupport.h"

using platform::MsgButton;

namespace {

struct Launch {
  std::string file;
  std::vector<std::string> args;
};

class SinglePlayer : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    folder.write("language.ini",
                 "[res_levelNames]\r\n1=Canyon\r\n2=Docks\r\n3=Reactor\r\n4=Ice\r\n5=Core\r\n"
                 "[res_levelTexts]\r\n1=dusty\r\n2=wet\r\n3=hot\r\n4=cold\r\n5=deep\r\n"
                 "[res_difficultStage]\r\n1=Easy\r\n2=Medium\r\n3=Hard\r\n"
                 "[res_messages]\r\n116=An engine is running.\r\n117=One more map for the medal set!\r\n");
    loadLanguageTables();
    folder.write("bin/acknex.exe", "#!/bin/sh\n");
    previousLauncher = setEngineLauncher([this](const std::string& file, const std::vector<std::string>& args,
                                                const std::string&, std::string&) {
      launches.push_back({file, args});
      return true;
    });
    previousProcesses = setProcessNamesSource([this] { return processes; });
    MainWindowServices services;
    services.loadBackground = [this](const std::string& code) { backgrounds.push_back(code); };
    setMainWindowServices(services);
    FRM_mapInfo = &mapInfo;
  }
  void TearDown() override {
    setEngineLauncher(previousLauncher);
    setProcessNamesSource(previousProcesses);
    setMainWindowServices({});
    FRM_mapInfo = nullptr;
    SettingsFolderTest::TearDown();
  }
  void settings(const std::string& body) { folder.write("varnix.ini", body); }
  std::string record() const { return decryptString(stored("single", "status").value_or("")); }
  void storeRecord(const std::string& plain, const std::string& rest) {
    settings("[single]\r\nstatus=" + encryptString(plain) + "\r\n" + rest);
  }

  platform::ScriptedPrompter prompts;
  platform::ScopedPrompter installed{prompts};
  EngineLauncher previousLauncher;
  ProcessNamesSource previousProcesses;
  std::vector<Launch> launches;
  std::vector<std::string> processes{"bash", "menu.exe"};
  std::vector<std::string> backgrounds;
  TFRM_mapInfo mapInfo;
  TFRM_singleplayer dialog;
};

struct RunCase {
  int map, level;
  std::vector<int> bots;
  int count;
};

class SinglePlayerRun : public SinglePlayer, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SinglePlayerRun, WritesTheLineupAndStartsTheMap) {
  const RunCase& c = GetParam();
  settings("[single]\r\nmap=" + std::to_string(c.map) + "\r\nlevel=" + std::to_string(c.level) +
           "\r\nbot_index_6=9\r\n[debug]\r\nbot_active=1\r\n");
  dialog.prepare();
  dialog.BTN_runClick();
  for (size_t k = 0; k < c.bots.size(); ++k) {
    EXPECT_EQ(stored("single", ("bot_index_" + std::to_string(k + 1)).c_str()), std::to_string(c.bots[k]));
  }
  EXPECT_EQ(stored("single", "bot_count"), std::to_string(c.count));
  EXPECT_EQ(stored("single", "map"), std::to_string(c.map));
  EXPECT_EQ(stored("single", "level"), std::to_string(c.level));
  if (c.bots.size() < 6) {
    EXPECT_EQ(stored("single", "bot_index_6"), "9");  // higher numbers keep their values
  }
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].file, enginePath());
  const std::vector<std::string> prefix{"main_all.wdl", "-d", "singleplayer", "-d", "level_" + std::to_string(c.map)};
  ASSERT_GE(launches[0].args.size(), prefix.size());
  EXPECT_EQ(std::vector<std::string>(launches[0].args.begin(), launches[0].args.begin() + 5), prefix);
}

INSTANTIATE_TEST_SUITE_P(Table, SinglePlayerRun,
                         ::testing::Values(RunCase{2, 2, {4, 2, 1}, 3}, RunCase{4, 1, {8, 6, 4, 2, 1}, 4},
                                           RunCase{3, 3, {8, 6, 4, 3, 5, 7}, 6}, RunCase{1, 1, {1, 2, 4}, 3}));

TEST_F(SinglePlayer, BotsOffWritesNoBotKeys) {
  settings("[single]\r\nmap=1\r\nlevel=1\r\nbot_count=7\r\n[debug]\r\nbot_active=0\r\n");
  dialog.prepare();
  dialog.BTN_runClick();
  EXPECT_EQ(stored("single", "bot_count"), "7");
  EXPECT_FALSE(stored("single", "bot_index_1"));
  EXPECT_EQ(launches.size(), 1u);
}

TEST_F(SinglePlayer, RunningEngineRefusesWithoutWriting) {
  settings("[single]\r\nmap=2\r\nlevel=2\r\n[debug]\r\nbot_active=1\r\n");
  dialog.prepare();
  const std::string before = folder.read("varnix.ini");
  processes.push_back("acknex.exe");
  dialog.BTN_runClick();
  EXPECT_EQ(folder.read("varnix.ini"), before);
  EXPECT_TRUE(launches.empty());
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].text, "An engine is running.");
}

TEST_F(SinglePlayer, UnusableSettingsFileIsReportedOnceAndNothingIsFreed) {
  ::mkdir(folder.path("varnix.ini").c_str(), 0755);  // cannot be opened
  dialog.prepare();
  dialog.handleSingleResult();
  dialog.BTN_runClick();
  EXPECT_EQ(launches.size(), 1u);  // the game starts with the defaults
  EXPECT_NE(folder.log().find("Could not create ini file.[103]"), std::string::npos);
  EXPECT_EQ(folder.log().find("Could not free the ini file. [104]"), std::string::npos);
}

TEST_F(SinglePlayer, StoredChoicesOutOfRangeFallBackToTheFirstEntry) {
  settings("[single]\r\nmap=9\r\nlevel=0\r\n");
  dialog.prepare();
  EXPECT_EQ(dialog.CBO_map->currentIndex(), 0);
  EXPECT_EQ(dialog.CBO_botLevel->currentIndex(), 0);
  EXPECT_EQ(dialog.CBO_map->currentText(), "Canyon");
  EXPECT_EQ(dialog.CBO_botLevel->count(), 3);
}

TEST_F(SinglePlayer, FreshProfileStoresTheEmptyRecordAndShowsNoMedal) {
  settings("[single]\r\nmap=1\r\nlevel=1\r\n");
  dialog.prepare();
  EXPECT_EQ(stored("single", "status")->size(), 24u);
  EXPECT_EQ(record(), emptySingleStatus);
  EXPECT_FALSE(dialog.IMG_easy->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.IMG_hard->isVisibleTo(&dialog));
}

struct ResultCase {
  const char* start;   // plain record before the game
  int map;             // 1-based map selected in the dialog
  int level;           // [single] level of the game played
  const char* result;  // [single] result the game left
  const char* after;   // plain record afterwards
  bool message117;
  const char* background;  // code handed to the background, "" when none
};

class SingleResults : public SinglePlayer, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(SingleResults, ScoreTheFinishedGame) {
  const ResultCase& c = GetParam();
  storeRecord(c.start, "map=" + std::to_string(c.map) + "\r\nlevel=" + std::to_string(c.level) + "\r\n");
  dialog.prepare();
  backgrounds.clear();
  ASSERT_TRUE(iniOpen());
  iniWriteString("single", "result", c.result);
  iniClose();
  dialog.handleSingleResult();
  EXPECT_EQ(record(), c.after);
  // A win is consumed; anything else is left for whoever reads it next.
  const bool won = settings::sameName(settings::trimBlanks(c.result), "win");
  EXPECT_EQ(stored("single", "result"), won ? "none" : c.result);
  EXPECT_EQ(prompts.asked().size(), c.message117 ? 1u : 0u);
  if (c.message117) {
    EXPECT_EQ(prompts.asked()[0].text, "One more map for the medal set!");
  }
  if (*c.background) {
    EXPECT_EQ(backgrounds, std::vector<std::string>{c.background});
  } else {
    EXPECT_TRUE(backgrounds.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SingleResults,
    ::testing::Values(ResultCase{"000-000-000-status", 3, 3, "win", "000-000-004-status", false, "000"},
                      ResultCase{"015-000-000-status", 5, 1, "  WIN ", "031-000-000-status", true, "100"},
                      ResultCase{"015-000-000-status", 2, 1, "win", "015-000-000-status", true, "000"},
                      ResultCase{"015-000-000-status", 5, 2, "win", "015-016-000-status", false, "000"},
                      ResultCase{"031-000-031-status", 1, 2, "win", "031-001-031-status", false, "101"},
                      ResultCase{"000-000-000-status", 1, 1, "lose", "000-000-000-status", false, ""},
                      ResultCase{"000-000-000-status", 1, 1, "winner", "000-000-000-status", false, ""},
                      ResultCase{"007-000-000-status", 1, 4, "win", "007-000-000-status", false, ""}));

TEST_F(SinglePlayer, MedalsShowTheDifficultiesWonOnTheSelectedMap) {
  storeRecord("004-004-000-status", "map=3\r\nlevel=1\r\n");
  dialog.prepare();
  EXPECT_TRUE(dialog.IMG_easy->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.IMG_medium->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.IMG_hard->isVisibleTo(&dialog));
  dialog.CBO_map->setCurrentIndex(0);
  EXPECT_FALSE(dialog.IMG_easy->isVisibleTo(&dialog));
}

// Each medal has its slot: one not won leaves its slot empty instead of letting the next move into it.
TEST_F(SinglePlayer, MedalsStayInTheirSlots) {
  const auto places = [this](const char* record) {
    dialog.hide();
    storeRecord(record, "map=1\r\nlevel=1\r\n");
    dialog.prepare();
    dialog.show();
    QApplication::processEvents();
    return std::array<QRect, 3>{dialog.IMG_easy->geometry(), dialog.IMG_medium->geometry(),
                                dialog.IMG_hard->geometry()};
  };
  const std::array<QRect, 3> all = places("001-001-001-status");
  ASSERT_LT(all[0].right(), all[1].left());
  ASSERT_LT(all[1].right(), all[2].left());
  const std::array<QRect, 3> hardOnly = places("000-000-001-status");
  ASSERT_FALSE(dialog.IMG_easy->isVisible());
  ASSERT_FALSE(dialog.IMG_medium->isVisible());
  ASSERT_TRUE(dialog.IMG_hard->isVisible());
  EXPECT_EQ(hardOnly[2], all[2]);
  // Shown again in the open dialog, a medal comes back to its own slot.
  storeRecord("000-001-001-status", "map=1\r\nlevel=1\r\n");
  dialog.showMedals();
  QApplication::processEvents();
  EXPECT_EQ(dialog.IMG_medium->geometry(), all[1]);
  EXPECT_EQ(dialog.IMG_hard->geometry(), all[2]);
}

TEST_F(SinglePlayer, MapInformationReportsTheChosenMap) {
  settings("[single]\r\nmap=3\r\nlevel=1\r\n");
  dialog.prepare();
  // Accept takes the map chosen there; Cancel and Esc keep the one handed in.
  const std::pair<const char*, int> endings[] = {{"accept", 4}, {"cancel", 2}, {"escape", 2}};
  for (const auto& [how, expected] : endings) {
    QTimer::singleShot(0, [this, how = std::string(how)] {
      mapInfo.CBO_map->setCurrentIndex(4);
      EXPECT_EQ(mapInfo.MMO_level->toPlainText(), "deep");
      if (how == "accept") mapInfo.BTN_ok->click();
      if (how == "cancel") mapInfo.BTN_cancle->click();
      if (how == "escape") {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&mapInfo, &esc);
      }
    });
    dialog.CBO_map->setCurrentIndex(2);
    dialog.BTN_infoClick();
    EXPECT_EQ(dialog.CBO_map->currentIndex(), expected) << how;
  }
}

}  // namespace
