// The engine reads varnix.ini and the profile files through the Windows profile API, not through our
// reader. Here the front end writes its files as it does before a game, and a Windows program
// (profileDump.exe, under Wine) reads them back through that API: every section and key it lists, and
// every key our reader finds, looked up as spelled and in the other letter case, must give the value
// our reader gives. Run by underWine.sh, which makes the Wine prefix and names the programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/exec.h"
#include "kit/menuServices.h"
#include "multiplayer/lobbyHostRules.h"
#include "multiplayer/lobbyState.h"
#include "multiplayer/multiplayer_lobby.h"
#include "multiplayer/multiplayer_serverCreate.h"
#include "multiplayer/netPorts.h"
#include "options/avatar.h"
#include "options/optionsDialog.h"
#include "options/options_color.h"
#include "options/options_controls.h"
#include "options/options_debug.h"
#include "options/options_graphics.h"
#include "options/options_player.h"
#include "options/options_sound.h"
#include "options/ship.h"
#include "settings/currentProfile.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "settings/profileStore.h"
#include "playerOptionsWithItsDialogs.h"
#include "testSupport.h"

namespace {

using settings::IniDocument;
using Names = std::pair<std::string, std::string>;  // section, key

// One line of profileDump's answer.
struct Seen {
  char kind;  // E listed, L looked up, M missing; C and T: listed or looked up, cut off by the buffer
  std::string section, key, value;
};

std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
    } else if (s[i + 1] == 't') {
      out += '\t';
      ++i;
    } else if (s[i + 1] == 'x' && i + 3 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += s[++i];
    }
  }
  return out;
}

// Control bytes and the far end of the code page made visible, for the failure messages.
std::string shown(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (out.size() > 80) out = out.substr(0, 60) + "...(" + std::to_string(s.size()) + " bytes)";
  return out + "\"";
}

std::string otherCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return s;
}

std::string folded(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string windowsPath(const std::string& path) {
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// profileDump's view of the file: what it lists, then each of the lookups in their order.
std::vector<Seen> readThroughWindows(const TempProgramFolder& folder, const std::string& file,
                                     const std::vector<Names>& lookups) {
  std::string asked;
  for (const auto& [section, key] : lookups) {
    // The lookups file has no escapes; no name the front end writes holds a tab or a line break.
    EXPECT_EQ((section + key).find_first_of("\t\r\n"), std::string::npos) << shown(section + key);
    asked += section + "\t" + key + "\n";
  }
  folder.write("lookups.txt", asked);

  QProcess wine;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The engine's system reads the files in Windows-1252; Wine takes its code page from the locale.
  env.insert("LC_ALL", "C.UTF-8");
  wine.setProcessEnvironment(env);
  wine.start(QString::fromLocal8Bit(std::getenv("MENU_WINE")),
             {QString::fromLocal8Bit(std::getenv("MENU_WINDOWS_PROGRAM")),
              QString::fromStdString(windowsPath(folder.path(file))),
              QString::fromStdString(windowsPath(folder.path("lookups.txt")))});
  const bool finished = wine.waitForFinished(30000);
  const std::string err = wine.readAllStandardError().toStdString();
  EXPECT_TRUE(finished && wine.exitStatus() == QProcess::NormalExit && wine.exitCode() == 0)
      << "profileDump did not finish well: " << err;
  if (!finished) wine.kill();
  std::vector<Seen> seen;
  for (const QByteArray& line : wine.readAllStandardOutput().split('\n')) {
    if (line.size() < 2 || line[1] != ' ') continue;
    const std::string text = line.mid(2).toStdString();
    const size_t tab = text.find('\t');
    if (tab == std::string::npos) continue;
    const size_t tab2 = text.find('\t', tab + 1);
    Seen s{line[0], unescape(text.substr(0, tab)), "", ""};
    s.key = unescape(text.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1));
    if (tab2 != std::string::npos) s.value = unescape(text.substr(tab2 + 1));
    seen.push_back(s);
  }
  return seen;
}

// Every way in which what the Windows program reads from the file differs from what our reader reads,
// one text each; empty when the two agree on every section, key and value.
std::vector<std::string> differences(const TempProgramFolder& folder, const std::string& file) {
  const IniDocument ours = IniDocument::parse(folder.read(file));
  std::vector<Names> lookups;
  std::set<Names> ourNames;
  for (const std::string& section : ours.sectionNames()) {
    for (const std::string& key : ours.keyNames(section)) {
      lookups.push_back({section, key});
      // The engine spells names as it likes; the profile API matches them without regard to case.
      lookups.push_back({otherCase(section), otherCase(key)});
      ourNames.insert({folded(section), folded(key)});
    }
  }
  const std::vector<Seen> seen = readThroughWindows(folder, file, lookups);

  std::vector<std::string> out;
  std::set<Names> listed;
  size_t answer = 0;
  for (const Seen& s : seen) {
    const std::string where = file + " [" + s.section + "] " + s.key + ": ";
    if (s.kind == 'E' || s.kind == 'C') {
      listed.insert({folded(s.section), folded(s.key)});
      const auto mine = ours.text(s.section, s.key);
      if (s.kind == 'C') {
        out.push_back(where + "longer than the Windows reader's buffer");
      } else if (!mine) {
        out.push_back(where + "Windows reads " + shown(s.value) + ", our reader finds no such key");
      } else if (*mine != s.value) {
        out.push_back(where + "Windows reads " + shown(s.value) + ", our reader " + shown(*mine));
      }
      continue;
    }
    ++answer;
    const auto mine = ours.text(s.section, s.key);
    if (s.kind == 'M') {
      out.push_back(where + "Windows finds no such key, our reader " + shown(mine.value_or("(nothing)")));
    } else if (s.kind == 'T') {
      out.push_back(where + "longer than the Windows reader's buffer");
    } else if (mine != s.value) {
      out.push_back(where + "Windows reads " + shown(s.value) + ", our reader " + shown(mine.value_or("(nothing)")));
    }
  }
  if (answer != lookups.size()) {
    out.push_back(file + ": " + std::to_string(lookups.size()) + " lookups asked, " + std::to_string(answer) +
                  " answered");
  }
  for (const Names& n : ourNames)
    if (!listed.count(n)) out.push_back(file + " [" + n.first + "] " + n.second + ": not listed by Windows");
  for (const Names& n : listed)
    if (!ourNames.count(n)) out.push_back(file + " [" + n.first + "] " + n.second + ": listed by Windows only");
  return out;
}

// Moves every choice of a prepared dialog away from what it showed, as a player clicking through it
// would, so that the dialog writes values other than the defaults.
void changeEveryChoice(QWidget* dialog) {
  for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
    if (box->isEnabled()) box->click();
  for (QGroupBox* group : dialog->findChildren<QGroupBox*>())
    if (group->isCheckable() && group->isEnabled()) group->setChecked(!group->isChecked());
  for (QComboBox* list : dialog->findChildren<QComboBox*>())
    if (list->isEnabled() && list->count() > 1) list->setCurrentIndex((list->currentIndex() + 1) % list->count());
  for (QSlider* slider : dialog->findChildren<QSlider*>())
    if (slider->isEnabled()) slider->setValue(slider->value() == slider->minimum() ? slider->maximum() : slider->minimum());
  for (QSpinBox* spin : dialog->findChildren<QSpinBox*>())
    if (spin->isEnabled()) spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->maximum());
  for (QDoubleSpinBox* spin : dialog->findChildren<QDoubleSpinBox*>())
    if (spin->isEnabled()) spin->setValue(spin->value() / 4 + 0.125);
}

QAbstractButton* okButton(QWidget* dialog) {
  for (const char* name : {"BTN_accept", "BTN_ok"})
    if (auto* b = dialog->findChild<QAbstractButton*>(name)) return b;
  return nullptr;
}

class ProfileApi : public SettingsFolderTest {
 protected:
  void SetUp() override {
    if (!std::getenv("MENU_WINE") || !std::getenv("MENU_WINDOWS_PROGRAM")) {
      GTEST_SKIP() << "runs under tests/support/underWine.sh, which names Wine and the Windows program";
    }
    SettingsFolderTest::SetUp();
    setMusicHooks([] {}, [] {});
    previousLauncher = setEngineLauncher(
        [](const std::string&, const std::vector<std::string>&, const std::string&, std::string&) { return true; });
    // The joiner's request goes to a loopback port where nobody listens.
    folder.write("varnix.ini", "[net]\r\nport_lobby=" + std::to_string(freeLoopbackPort()) + "\r\n");
  }
  void TearDown() override {
    if (previousLauncher) setEngineLauncher(previousLauncher);
    setMainWindowServices({});
    SettingsFolderTest::TearDown();
  }

  // A host's lobby at the start of a game: the host in the first slot, joiners with the given names
  // (their names come over the LAN, as any peer sends them), the rest open.
  static lobby::LobbyState lobbyWith(const std::vector<std::string>& joiners, std::string timeLimit,
                                     std::string scoreLimit) {
    lobby::LobbyState s;
    s.isHost = true;
    s.mapIndex = 3;
    s.timeLimit = std::move(timeLimit);
    s.scoreLimit = std::move(scoreLimit);
    lobby::setPlayer(s.rows[0], lobby::TInsertFormat{0, "hoster", 1, 1, 0, 0, 0, "127.0.0.1"});
    for (size_t i = 0; i < joiners.size(); ++i) {
      const int slot = static_cast<int>(i) + 1;
      lobby::setPlayer(s.rows[static_cast<size_t>(slot)],
                       lobby::TInsertFormat{slot, joiners[i], 2, 3, 4, 5, 6, "127.0.0." + std::to_string(slot + 1)});
    }
    return s;
  }

  // What a joiner's front end writes when its lobby opens, with the session name the host sent.
  static void joinAs(const std::string& sessionName, int id) {
    TFRM_multiplayerLobby lobbyWindow;
    lobbyWindow.socketAddress = "127.0.0.1";
    netReadPorts();
    lobbyWindow.editState([&](lobby::LobbyState& s) {
      s.sessionName = sessionName;
      s.ownId = id;
      return true;
    });
    ASSERT_TRUE(lobbyWindow.joinAsClient("127.0.0.1"));
  }

  EngineLauncher previousLauncher;
};

TEST_F(ProfileApi, WindowsReadsEveryValueTheFrontEndWrites) {
  // A new profile, made current as the profile dialog makes it.
  std::string error;
  ASSERT_TRUE(writeNewProfile("ace", error)) << error;
  ASSERT_TRUE(switchSettingsToProfile("ace"));
  currentProfile = "ace";

  const std::vector<std::function<std::unique_ptr<OptionsDialog>()>> dialogs = {
      [] { return std::make_unique<TFRM_optionsSound>(); },
      [] { return std::make_unique<TFRM_optionsGraphics>(); },
      [] { return std::make_unique<TFRM_optionsDebug>(); },
      [] { return std::make_unique<PlayerOptionsWithItsDialogs>(); },
      [] { return std::make_unique<TFRM_optionsControls>(); },
  };
  for (const auto& make : dialogs) {
    auto dialog = make();
    dialog->prepare();
    changeEveryChoice(dialog.get());
    QAbstractButton* ok = okButton(dialog.get());
    ASSERT_NE(ok, nullptr) << dialog->objectName().toStdString();
    ok->click();
  }

  // Before the game: the host's session settings, the joiner's side, and the engine's start.
  netReadPorts();
  lobby::writeServerSettings(lobbyWith({"bob", "eve"}, "15", "25000"));
  joinAs("office", 2);
  ASSERT_TRUE(engineLaunch("bin/acknex.exe", "main_all.wdl -d server"));
  ASSERT_EQ(folder.log(), "");

  // The profile follows varnix.ini; the engine may be started on either.
  EXPECT_THAT(differences(folder, "varnix.ini"), ::testing::IsEmpty());
  EXPECT_THAT(differences(folder, "profiles/ace.ini"), ::testing::IsEmpty());
  // Nothing vacuous: the dialogs and the lobby wrote what they write.
  const IniDocument written = IniDocument::parse(folder.read("varnix.ini"));
  EXPECT_EQ(written.text("input", "weapon_switch"), "1");
  EXPECT_EQ(written.text("server", "playerReserved_name_3"), "eve");
  EXPECT_EQ(written.text("client", "id"), "2");
  EXPECT_EQ(written.text("server", "run"), "0");
}

// Texts that reach the settings file unchecked: players' and sessions' names from the LAN and the
// limits the host types (the profile and session names the player types pass the name check, and an
// address is checked before it is stored). Each must read the same through the profile API as through
// our reader.
struct FreeText {
  const char* what;
  std::string text;
};

TEST_F(ProfileApi, FreeTextsReadTheSameThroughWindows) {
  // A file a person has edited: names in another letter case, blanks around '=', a key twice and a
  // section twice. The front end writes into it as it stands.
  folder.write("varnix.ini", folder.read("varnix.ini") +
                                 "\r\n[SERVER]\r\nPlayers_Max = 3\r\nplayers_max=9\r\nLIMIT_time=5\r\n"
                                 "[Client]\r\nSession_Name = old\r\n\r\n[server]\r\nlimit_score=1\r\n"
                                 "playerReserved_name_1=later section\r\n");
  const std::vector<FreeText> texts = {
      {"blanks at both ends", "  ace  "},
      {"tabs at both ends", "\tace\t"},
      {"quotes that keep blanks", "\"  ace  \""},
      {"single quotes", "'ace'"},
      {"one quote", "\"ace"},
      {"quotes at both ends only", "\"a\" and \"b\""},
      {"empty quotes", "\"\""},
      {"semicolons", ";ace; not a comment"},
      {"equals and brackets", "[a]=b"},
      {"Windows-1252 letters", "\xC4rger \xDF\xFF"},
      {"control characters at the ends", "\x0B" "ace\x0C\x1A"},
      {"long", std::string(3000, 'n') + "!"},
      {"a NUL byte", std::string("ab\0cd", 5)},
  };
  // Seven joiners a round; a later round writes the same keys over the first.
  for (size_t first = 0; first < texts.size(); first += 7) {
    std::vector<std::string> names;
    std::string what;
    for (size_t i = first; i < std::min(texts.size(), first + 7); ++i) {
      names.push_back(texts[i].text);
      what += std::string(texts[i].what) + "; ";
    }
    SCOPED_TRACE(what);
    lobby::writeServerSettings(lobbyWith(names, texts[first].text, texts[first + 1].text));
    joinAs(names.back(), 8);
    EXPECT_THAT(differences(folder, "varnix.ini"), ::testing::IsEmpty());
  }
  // An empty limit is an empty value, not a missing key.
  lobby::writeServerSettings(lobbyWith({}, "", ""));
  EXPECT_THAT(differences(folder, "varnix.ini"), ::testing::IsEmpty());
}

}  // namespace
