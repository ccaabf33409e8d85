// The demo program folder that the build lays out: every file the menu looks for is there and is what
// the menu expects of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kit/pictureList.h"
#include "platform/fileOps.h"
#include "settings/iniDocument.h"

namespace {

const std::string gameDir = DEMO_GAME_DIR;

std::string readGameFile(const std::string& relative) {
  platform::ReadResult r = platform::readWholeFile(gameDir + "/" + relative, 64u * 1024u * 1024u);
  EXPECT_EQ(r.status, platform::ReadStatus::ok) << relative;
  return r.bytes;
}

settings::IniDocument gameIni(const std::string& relative) {
  return settings::IniDocument::parse(readGameFile(relative));
}

const char* const backgroundCodes[] = {"000", "001", "010", "011", "100", "101", "110", "111"};

TEST(DemoData, PicturesHaveTheirSizes) {
  struct Picture {
    std::string file;
    QSize size;
  };
  std::vector<Picture> pictures = {
      {"menu/splash.bmp", {450, 375}}, {"menu/logo.png", {37, 37}}, {"menu/credits.png", {469, 182}}};
  for (const char* code : backgroundCodes) {
    pictures.push_back({std::string("menu/menuBack_") + code + ".bmp", {1024, 768}});
  }
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.file);
    QImageReader reader(QString::fromStdString(gameDir + "/" + p.file));
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(img.size(), p.size);
  }
}

TEST(DemoData, BackgroundsShowWhichDifficultiesAreWon) {
  // Eight codes, eight different pictures: a generator that drew the same emblem state twice would
  // show the player the wrong progress.
  std::set<std::string> seen;
  for (const char* code : backgroundCodes) {
    seen.insert(readGameFile(std::string("menu/menuBack_") + code + ".bmp"));
  }
  EXPECT_EQ(seen.size(), 8u);
}

TEST(DemoData, PictureListsHoldTheirPictures) {
  struct List {
    const char* file;
    int count;
    int side;
  };
  const List lists[] = {
      {"menu/avatar.gfx", 5, 128}, {"menu/ship.gfx", 5, 128}, {"menu/level.gfx", 6, 256}, {"menu/medal.gfx", 3, 64}};
  for (const List& l : lists) {
    SCOPED_TRACE(l.file);
    PictureList list;
    std::string error;
    ASSERT_TRUE(list.loadFromFile(gameDir + "/" + l.file, error)) << error;
    EXPECT_EQ(list.count(), l.count);
    EXPECT_EQ(list.pictureSize(), QSize(l.side, l.side));
    // No two pictures of a list alike: each number must show its own avatar, craft, level or medal.
    std::set<std::vector<uchar>> distinct;
    for (int i = 0; i < list.count(); ++i) {
      const QImage img = list.picture(i).toImage().convertToFormat(QImage::Format_ARGB32);
      distinct.insert(std::vector<uchar>(img.constBits(), img.constBits() + img.sizeInBytes()));
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), l.count);
  }
}

TEST(DemoData, MusicIsAShortSeamlessLoop) {
  const std::string wav = readGameFile("music/menu.wav");
  ASSERT_GT(wav.size(), 44u);
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | uint32_t(u16(at + 2)) << 16); };
  ASSERT_EQ(wav.substr(0, 4), "RIFF");
  ASSERT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1);   // PCM
  const int channels = u16(22);
  const uint32_t rate = u32(24);
  EXPECT_EQ(u16(34), 16);  // bits
  EXPECT_TRUE(channels == 1 || channels == 2);
  EXPECT_TRUE(rate == 22050 || rate == 44100);
  ASSERT_EQ(wav.substr(36, 4), "data");
  const uint32_t bytes = u32(40);
  ASSERT_EQ(wav.size(), 44u + bytes);
  const double seconds = double(bytes) / (2.0 * channels * rate);
  EXPECT_GE(seconds, 8.0);
  EXPECT_LE(seconds, 20.0);

  std::vector<int16_t> samples(bytes / 2);
  std::memcpy(samples.data(), wav.data() + 44, bytes);
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_GT(peak, 8000) << "the tune is nearly silent";
  for (int ch = 0; ch < channels; ++ch) {
    // The step from the last frame back to the first must be an ordinary step of the tune, not a click.
    std::vector<int> steps;
    for (size_t i = 1; i < frames; ++i) {
      steps.push_back(std::abs(samples[i * channels + ch] - samples[(i - 1) * channels + ch]));
    }
    std::sort(steps.begin(), steps.end());
    const int usual = steps[steps.size() * 99 / 100];
    const int wrap = std::abs(samples[ch] - samples[(frames - 1) * channels + ch]);
    EXPECT_LE(wrap, usual) << "channel " << ch;
  }
}

TEST(DemoData, GeneratorDrawsTheSameBytesEveryRun) {
  QTemporaryDir again;
  QProcess run;
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QString::fromStdString(DEMODATA_PROGRAM), {again.path()});
  ASSERT_TRUE(run.waitForFinished(60000)) << run.readAll().toStdString();
  ASSERT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
  const QDir fresh(again.path());
  int compared = 0;
  for (const QString& folder : {QString("menu"), QString("music")}) {
    for (const QString& name : QDir(fresh.filePath(folder)).entryList(QDir::Files)) {
      const std::string relative = (folder + "/" + name).toStdString();
      SCOPED_TRACE(relative);
      platform::ReadResult r = platform::readWholeFile(again.path().toStdString() + "/" + relative, 64u << 20);
      EXPECT_TRUE(readGameFile(relative) == r.bytes);
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

TEST(DemoData, MenuIniHoldsTheStartSwitches) {
  const settings::IniDocument ini = gameIni("menu.ini");
  const std::pair<const char*, const char*> expected[] = {
      {"debug", "0"}, {"noSkin", "0"}, {"noVideoSwitch", "1"}, {"noFullscreen", "0"}, {"noMusic", "0"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(ini.value("main", key), value) << key;
  EXPECT_TRUE(platform::fileExists(gameDir + "/menu/menuGfx.skn"));
}

TEST(DemoData, SkinNamesOnlyPicturesThatExist) {
  const settings::IniDocument skin = gameIni("menu/skin.ini");
  int named = 0;
  for (const char* key : {"background", "checkMark", "arrowDown", "arrowUp"}) {
    const std::string file = settings::trimBlanks(skin.value("pictures", key).value_or(""));
    if (file.empty()) continue;
    ++named;
    EXPECT_TRUE(platform::fileExists(gameDir + "/menu/" + file)) << key << " = " << file;
  }
  EXPECT_GT(named, 0);
}

// Every key the menu reads from the language file: window sections, tables and messages.
std::vector<std::pair<std::string, std::string>> languageKeys() {
  std::vector<std::pair<std::string, std::string>> keys;
  auto numbered = [&](const char* section, int from, int to) {
    for (int i = from; i <= to; ++i) keys.emplace_back(section, std::to_string(i));
  };
  auto indexed = [&](const char* section, const char* prefix, int count) {
    for (int i = 0; i < count; ++i) keys.emplace_back(section, prefix + std::to_string(i));
  };
  numbered("res_levelNames", 1, 6);
  numbered("res_levelTexts", 1, 6);
  numbered("res_avatarNames", 1, 5);
  numbered("res_avatarTexts", 1, 5);
  numbered("res_varnixNames", 1, 5);
  numbered("res_varnixTexts", 1, 5);
  numbered("res_difficultStage", 1, 3);
  numbered("res_messages", 100, 200);
  indexed("FRM_multiplayer_sessionList", "LSV_sessions_Columns_", 7);
  indexed("FRM_multiplayerLobby", "CBO_player_slot_", 4);
  indexed("FRM_optionsControls", "LSV_keys_Columns_", 2);
  indexed("FRM_optionsControls", "LSV_keys_value_", 22);
  indexed("FRM_optionsGraphics", "CBO_gfxSheme_", 5);
  indexed("FRM_optionsGraphics", "CBO_res_", 6);
  indexed("FRM_optionsGraphics", "CBO_depth_", 2);
  indexed("FRM_optionsGraphics", "CBO_viewDist_", 3);
  indexed("FRM_optionsGraphics", "CBO_partilceDetail_", 3);
  indexed("FRM_optionsGraphics", "CBO_objectDetail_", 3);
  indexed("FRM_optionsGraphics", "CBO_mipmapping_", 4);
  keys.emplace_back("FRM_profile", "LSV_profiles_Columns_0");
  for (const char* k : {"BTN_refresh_1", "BTN_refresh_2", "LBL_awaitingGameState_1", "LBL_awaitingGameState_2",
                        "LBL_noSessions_1", "LBL_noSessions_2"}) {
    keys.emplace_back("FRM_multiplayer_sessionList", k);
  }
  for (const char* k : {"yes", "no", "ok", "abort", "cancel", "confirm"}) keys.emplace_back("res_msgdialog", k);
  for (const char* k : {"zzui1", "Profiles1", "N6", "Exit1", "Singeplayer1", "Start1", "Multiplayer1", "Joinasession1",
                        "CreateaSession1", "Options1", "Player1", "N1", "Input1", "Graphics1", "Sound1", "N2",
                        "Debug1", "Help1", "About1", "N5", "Credits2"}) {
    keys.emplace_back("FRM_main", k);
  }
  for (const char* k : {"bsSkinGroupBox1", "bsSkinStdLabel1", "bsSkinStdLabel2", "BTN_ok"}) keys.emplace_back("FRM_about", k);
  for (const char* k : {"GRP_credits", "LBL_role_1", "LBL_names_1", "LBL_contact", "BTN_ok"}) {
    keys.emplace_back("FRM_credits", k);
  }
  // Every localised window has a caption of its own.
  for (const char* window : {"FRM_main", "FRM_profile", "FRM_profileCreate", "FRM_ship", "FRM_multiplayer_sessionList",
                             "FRM_singleplayer", "FRM_ip", "FRM_mapInfo", "FRM_serverCreate", "FRM_optionsPlayer",
                             "FRM_playerColor", "FRM_optionsControls", "FRM_input", "FRM_optionsGraphics",
                             "FRM_optionsSound", "FRM_optionsHud", "FRM_optionsDebug", "FRM_waitForServer",
                             "FRM_multiplayerLobby", "FRM_credits", "FRM_about", "FRM_avatar"}) {
    keys.emplace_back(window, "title");
  }
  return keys;
}

TEST(DemoData, LanguageFileHoldsEveryText) {
  const settings::IniDocument lang = gameIni("language.ini");
  // The plug-in finds the main window by exactly this caption.
  EXPECT_EQ(lang.value("FRM_main", "title"), "varnix menu");
  for (const auto& [section, key] : languageKeys()) {
    const auto v = lang.value(section, key);
    ASSERT_TRUE(v.has_value()) << "[" << section << "] " << key;
    EXPECT_FALSE(settings::trimBlanks(*v).empty()) << "[" << section << "] " << key;
  }
}

TEST(DemoData, LanguageFileIsPlainTextWithWindowsLineEnds) {
  const std::string bytes = readGameFile("language.ini");
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    ASSERT_TRUE(c < 0x80) << "byte " << i << " is not plain ASCII";
    if (c == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at byte " << i;
    }
    if (c == '\r') {
      ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
    }
  }
}

}  // namespace
