#include <gtest/gtest.h>

#include "shell/gameResoruces.h"
#include "testSupport.h"

namespace {

TEST(LanguageTables, MissingFileGivesMinusOneEverywhere) {
  TempProgramFolder folder;
  loadLanguageTables();
  EXPECT_EQ(res_levelNames[0], "-1");
  EXPECT_EQ(res_difficultStage[2], "-1");
  EXPECT_EQ(languageMessage(116), "-1");
  EXPECT_EQ(res_windowTexts.keyListActions[21], "-1");
  EXPECT_EQ(res_msgdialog.confirm, "-1");
  EXPECT_EQ(res_windowTexts.refreshCollecting, "-1");
}

TEST(LanguageTables, EachTableReadsItsOwnKeys) {
  TempProgramFolder folder;
  folder.write("language.ini",
               "[res_levelNames]\r\n1=Canyon\r\n6=Arena\r\n"
               "[RES_MESSAGES]\r\n100=Really quit?\r\n101=  \"Delete \"  \r\n150=  unused but loaded  \r\n200=last\r\n201=never\r\n"
               "[FRM_optionsControls]\r\nLSV_keys_value_0=Accelerate\r\nLSV_keys_value_21=Exit\r\n"
               "[FRM_optionsGraphics]\r\nCBO_partilceDetail_2=High\r\nCBO_res_5=1600x1200\r\n"
               "[FRM_multiplayer_sessionList]\r\nLSV_sessions_Columns_6=Ping\r\nBTN_refresh_2=Searching\r\n"
               "[FRM_profile]\r\nLSV_profiles_Columns_0=Profile\r\n"
               "[res_msgdialog]\r\nyes=Ja\r\nconfirm=Frage\r\n"
               "[res_varnixNames]\r\n5=Hammer\r\n");
  loadLanguageTables();
  EXPECT_EQ(res_levelNames[0], "Canyon");
  EXPECT_EQ(res_levelNames[5], "Arena");
  EXPECT_EQ(res_levelNames[1], "-1");
  EXPECT_EQ(languageMessage(100), "Really quit?");
  EXPECT_EQ(languageMessage(150), "unused but loaded");
  EXPECT_EQ(languageMessage(101), "Delete ");  // quotes keep the blank a name follows
  EXPECT_EQ(languageMessage(200), "last");
  EXPECT_EQ(languageMessage(201), "-1");
  EXPECT_EQ(languageMessage(99), "-1");
  EXPECT_EQ(res_windowTexts.keyListActions[0], "Accelerate");
  EXPECT_EQ(res_windowTexts.keyListActions[21], "Exit");
  EXPECT_EQ(res_windowTexts.particleDetailNames[2], "High");
  EXPECT_EQ(res_windowTexts.resolutionNames[5], "1600x1200");
  EXPECT_EQ(res_windowTexts.sessionListColumns[6], "Ping");
  EXPECT_EQ(res_windowTexts.refreshCollecting, "Searching");
  EXPECT_EQ(res_windowTexts.refreshIdle, "-1");
  EXPECT_EQ(res_windowTexts.profileListColumn, "Profile");
  EXPECT_EQ(res_msgdialog.yes, "Ja");
  EXPECT_EQ(res_msgdialog.no, "-1");
  EXPECT_EQ(res_msgdialog.confirm, "Frage");
  EXPECT_EQ(res_varnixNames[4], "Hammer");
}

TEST(LanguageTables, BinaryOrTruncatedFileNeverBreaksLoading) {
  TempProgramFolder folder;
  static const char damaged[] = "\0\xFF\r\n[res_messages]\r\n100=ok\r\n[res_msg";
  folder.write("language.ini", std::string(damaged, sizeof damaged - 1));
  loadLanguageTables();
  EXPECT_EQ(languageMessage(100), "ok");
  EXPECT_EQ(res_msgdialog.ok, "-1");
}

}  // namespace

namespace {

// A second section of a name and a second key of a name are never read, as the platform's reader
// never reads them; names match in any case; a file changed since the last load is read again.
TEST(LanguageTables, FirstSectionAndKeyOfANameCountAndAChangedFileIsReadAgain) {
  TempProgramFolder folder;
  folder.write("language.ini",
               "[res_levelNames]\r\n1=Canyon\r\n1=Second key\r\n"
               "[RES_LEVELNAMES]\r\n2=In a second section\r\n"
               "[Res_Msgdialog]\r\nYES=Ja\r\n");
  loadLanguageTables();
  EXPECT_EQ(res_levelNames[0], "Canyon");
  EXPECT_EQ(res_levelNames[1], "-1");
  EXPECT_EQ(res_msgdialog.yes, "Ja");
  EXPECT_EQ(res_msgdialog.no, "-1");

  folder.write("language.ini", "[res_levelNames]\r\n1=Canyons\r\n");
  loadLanguageTables();
  EXPECT_EQ(res_levelNames[0], "Canyons");
  EXPECT_EQ(res_msgdialog.yes, "-1");
}

}  // namespace
