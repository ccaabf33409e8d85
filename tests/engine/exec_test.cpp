#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/exec.h"
#include "kit/menuServices.h"
#include "platform/copyDataLoopback.h"
#include "platform/fileOps.h"
#include "platform/launchProcess.h"
#include "platform/musicPlayer.h"
#include "platform/processNames.h"
#include "settings/currentProfile.h"
#include "settings/errorMessages.h"
#include "settings/iniParse.h"
#include "shell/music.h"
#include "fakeMusicPlayer.h"
#include "testSupport.h"

namespace {

constexpr const char* singleOnMap2 = "main_all.wdl -d singleplayer -d level_2";

// The command line of a single-player start on map 2 with the settings of a new profile.
constexpr const char* defaultCommandLine =
    "main_all.wdl -d singleplayer -d level_2 -nx 100 -diag  -d brennwick -pl unnamed -d gfx_videoMode_8 "
    "-d gfx_videoDepth_32 -d gfx_videoFullscreen -d gfx_videoTrippleBuffer -d gfx_videoTexLimit512 "
    "-d gfx_objDetailHigh -d gfx_videoShadowDepth32 -d gfx_videoAlphaDepth32 -d gfx_videoHighResDynLight";

struct Launch {
  std::string file;
  std::vector<std::string> args;
  std::string workingDir;
};

class EngineTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    menuFlags() = {};
    installMenuMusic();
    // The menu music is playing, as it does while the player is in the menu.
    music.setMode(platform::MusicMode::playing);
  }
  void TearDown() override {
    setEngineLauncher({});
    setProcessNamesSource({});
    setMusicHooks({}, {});
    menuFlags() = {};
    SettingsFolderTest::TearDown();
  }

  // Launches are recorded instead of started; failText makes the start fail.
  void recordLaunches(std::string failText = {}) {
    setEngineLauncher([this, failText](const std::string& file, const std::vector<std::string>& args,
                                       const std::string& workingDir, std::string& error) {
      launches.push_back({file, args, workingDir});
      error = failText;
      return failText.empty();
    });
  }
  void defaults() { ASSERT_TRUE(writeDefaultSettings(folder.path("varnix.ini"))); }
  void store(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(iniOpen());
    iniWriteString(section, key, value);
    iniClose();
  }
  // The log holds exactly one entry, with this message.
  void expectLoggedOnce(const std::string& message) {
    const std::string text = folder.log();
    const auto from = text.find("// from: ");
    ASSERT_NE(from, std::string::npos) << "nothing logged";
    const auto end = text.find("\r\n", from);
    const std::string when = text.substr(from + 9, end - from - 9);
    EXPECT_EQ(text, settings::formatLogEntry(message, when));
  }

  platform::FakeMusicPlayer music;
  platform::ScopedMusicPlayer useFake{music};
  std::vector<Launch> launches;
};

TEST_F(EngineTest, NewProfileGivesTheKnownCommandLine) {
  defaults();
  folder.write("bin/acknex.exe", "not run: the launch is recorded");
  recordLaunches();

  EXPECT_EQ(singleOnMap2 + engineOptions(), defaultCommandLine);
  engineRun(singleOnMap2, enginePath());

  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].file, folder.path("bin/acknex.exe"));
  EXPECT_EQ(launches[0].args, platform::splitAtBlanks(defaultCommandLine));
  EXPECT_EQ(launches[0].workingDir, platform::programFolder());
  EXPECT_FALSE(iniIsOpen());
  EXPECT_EQ(folder.log(), "");
}

TEST_F(EngineTest, EverySwitchFollowsItsSetting) {
  struct Case {
    const char* settings;  // nullptr: no settings file at all
    const char* options;
  };
  const Case cases[] = {
      // Each setting the other way round from a new profile's; texture size and object detail out of
      // range give no switch at all.
      {"[player]\r\nname=ace\r\nspectator=1\r\n"
       "[gfx]\r\nnexus=64\r\nvideo_mode=0\r\nvideo_depth=0\r\nvideo_wnd=1\r\nd3d_trippleBuffering=0\r\n"
       "d3d_texSize=3\r\nd3d_levelObjectDetail=-1\r\nd3d_shadowsRes=0\r\nd3d_highColor=0\r\n"
       "d3d_highresLights=0\r\n",
       " -nx 64 -diag  -d brennwick -pl ace -d gfx_videoMode_6 -d gfx_videoDepth_16 -d gfx_videoWindowed"
       " -d gfx_videoDoubleBuffer -d gfx_videoShadowDepth16 -d gfx_videoAlphaDepth16 -d spectator"},
      // Spectator and high-resolution lights together, in that order.
      {"[player]\r\nname=ace\r\nspectator=1\r\n"
       "[gfx]\r\nvideo_mode=1\r\nvideo_depth=2\r\nd3d_texSize=1\r\nd3d_levelObjectDetail=1\r\n"
       "d3d_highresLights=1\r\n",
       " -nx 100 -diag  -d brennwick -pl ace -d gfx_videoMode_7 -d gfx_videoDepth_32 -d gfx_videoFullscreen"
       " -d gfx_videoDoubleBuffer -d gfx_videoTexLimit256 -d gfx_objDetailMedium -d gfx_videoShadowDepth16"
       " -d gfx_videoAlphaDepth16 -d spectator -d gfx_videoHighResDynLight"},
      // Missing keys read as 0, false and empty: the lowest texture and detail switches, no name.
      {nullptr,
       " -nx 100 -diag  -d brennwick -pl  -d gfx_videoMode_6 -d gfx_videoDepth_16 -d gfx_videoFullscreen"
       " -d gfx_videoDoubleBuffer -d gfx_videoTexLimit128 -d gfx_objDetailLow -d gfx_videoShadowDepth16"
       " -d gfx_videoAlphaDepth16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    if (c.settings) {
      folder.write("varnix.ini", c.settings);
    } else {
      ::unlink(folder.path("varnix.ini").c_str());
    }
    EXPECT_EQ(engineOptions(), c.options);
    EXPECT_FALSE(iniIsOpen());
  }
}

TEST_F(EngineTest, NexusZeroOrMissingBecomesTheUsualSize) {
  struct Case {
    const char* stored;  // nullptr: key missing
    const char* expectedStart;
  };
  for (const Case& c : {Case{"0", " -nx 100 -diag  -d brennwick"}, Case{nullptr, " -nx 100 -diag  -d brennwick"},
                        Case{"64", " -nx 64 -diag  -d brennwick"}, Case{"-5", " -nx -5 -diag  -d brennwick"}}) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    folder.write("varnix.ini", c.stored ? std::string("[gfx]\r\nnexus=") + c.stored + "\r\n" : "[gfx]\r\n");
    EXPECT_TRUE(engineOptions().starts_with(c.expectedStart));
  }
}

TEST_F(EngineTest, TextureSizeAndObjectDetailMapOnlyTheirThreeValues) {
  struct Case {
    int value;
    const char* texture;  // "" : no switch
    const char* detail;
  };
  const Case cases[] = {
      {0, " -d gfx_videoTexLimit128", " -d gfx_objDetailLow"},
      {1, " -d gfx_videoTexLimit256", " -d gfx_objDetailMedium"},
      {2, " -d gfx_videoTexLimit512", " -d gfx_objDetailHigh"},
      {3, "", ""},
      {-1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string v = std::to_string(c.value);
    folder.write("varnix.ini", "[gfx]\r\nd3d_trippleBuffering=1\r\nd3d_shadowsRes=1\r\nd3d_texSize=" + v +
                                   "\r\nd3d_levelObjectDetail=" + v + "\r\n");
    const std::string between = " -d gfx_videoTrippleBuffer" + std::string(c.texture) + c.detail +
                                " -d gfx_videoShadowDepth32";
    EXPECT_NE(engineOptions().find(between), std::string::npos) << engineOptions();
  }
}

TEST_F(EngineTest, BlanksInANameSplitItIntoTwoArguments) {
  defaults();
  store("player", "name", "big ace");
  folder.write("bin/acknex.exe", "");
  recordLaunches();
  engineRun(singleOnMap2, enginePath());
  ASSERT_EQ(launches.size(), 1u);
  const auto& a = launches[0].args;
  const auto pl = std::find(a.begin(), a.end(), "-pl");
  ASSERT_GE(std::distance(pl, a.end()), 3);
  EXPECT_EQ(*(pl + 1), "big");
  EXPECT_EQ(*(pl + 2), "ace");
}

TEST_F(EngineTest, MissingEngineIsLoggedAndChangesNothing) {
  defaults();
  recordLaunches();
  engineRun(singleOnMap2, enginePath());

  expectLoggedOnce("Acknex.exe was not found! [143]");
  EXPECT_TRUE(launches.empty());
  EXPECT_EQ(stored("server", "run"), std::nullopt);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(music.calls().empty());
}

// Waits for a file the launched program writes; the program runs on its own, so only its result can be
// awaited.
bool waitForFile(const TempProgramFolder& folder, const std::string& relative) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!folder.exists(relative)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Our own child processes, running or exited and not yet reaped.
std::vector<std::string> ownChildren() {
  std::vector<std::string> children;
  const QDir proc("/proc");
  for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    platform::ReadResult r = platform::readWholeFile("/proc/" + pid.toStdString() + "/stat");
    if (r.status != platform::ReadStatus::ok) continue;
    // pid (name) state ppid ...: the name may hold blanks and parentheses, the last ')' ends it.
    const auto close = r.bytes.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(r.bytes.substr(close + 1));
    std::string state;
    long ppid = 0;
    if (rest >> state >> ppid && ppid == ::getpid()) children.push_back(pid.toStdString() + " " + state);
  }
  return children;
}

TEST_F(EngineTest, RealLaunchPassesTheArgumentsAndTheProgramFolder) {
  defaults();
  ::mkdir(folder.path("profiles").c_str(), 0755);
  currentProfile = "ace";
  // A stand-in of the test's own: it records its working directory and arguments, one per line.
  const std::string out = folder.path("launched.txt");
  folder.write("bin/acknex.exe", "#!/bin/sh\n{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                     out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n");
  ASSERT_EQ(::chmod(folder.path("bin/acknex.exe").c_str(), 0755), 0);

  engineRun(singleOnMap2, enginePath());
  ASSERT_TRUE(waitForFile(folder, "launched.txt"));

  char real[PATH_MAX];
  ASSERT_NE(::realpath(folder.path().c_str(), real), nullptr);
  std::string expected = std::string(real) + "\n";
  for (const char* a : {"main_all.wdl", "-d", "singleplayer", "-d", "level_2", "-nx", "100", "-diag", "-d",
                        "brennwick", "-pl", "unnamed", "-d", "gfx_videoMode_8", "-d", "gfx_videoDepth_32", "-d",
                        "gfx_videoFullscreen", "-d", "gfx_videoTrippleBuffer", "-d", "gfx_videoTexLimit512", "-d",
                        "gfx_objDetailHigh", "-d", "gfx_videoShadowDepth32", "-d", "gfx_videoAlphaDepth32", "-d",
                        "gfx_videoHighResDynLight"}) {
    expected += std::string(a) + "\n";
  }
  EXPECT_EQ(folder.read("launched.txt"), expected);
  EXPECT_EQ(stored("server", "run"), std::optional<std::string>("0"));
  // The write reached the profile too: closing the settings mirrors them into the current profile.
  EXPECT_EQ(folder.read("profiles/ace.ini"), folder.read("varnix.ini"));
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(music.calls(), std::vector<std::string>{"stop"});
  EXPECT_EQ(folder.log(), "");

  // Nobody waits for the engine, yet once it has ended it must not linger as a zombie of ours.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ownChildren().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ownChildren().empty());
}

TEST_F(EngineTest, FailedStartLogsTheSystemsTextAloneAndKeepsTheMusic) {
  defaults();
  folder.write("bin/acknex.exe", "#!/bin/sh\n");  // present, but not executable
  engineRun(singleOnMap2, enginePath());

  expectLoggedOnce(platform::systemErrorText(EACCES));
  EXPECT_EQ(stored("server", "run"), std::optional<std::string>("0"));
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(music.calls().empty());
}

TEST_F(EngineTest, NoMusicLeavesThePlayerAlone) {
  defaults();
  folder.write("bin/acknex.exe", "");
  recordLaunches();
  menuFlags().noMusic = true;
  engineRun(singleOnMap2, enginePath());

  ASSERT_EQ(launches.size(), 1u);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(music.calls().empty());
}

// The real game's engine is a Windows program: the launcher starts it through wine. A wine of the test's
// own, first on PATH, records its working folder, its arguments and its environment.
class WindowsEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    defaults();
    ASSERT_TRUE(tools.isValid());
    const std::string bin = tools.path().toStdString();
    const std::string out = folder.path("wine.txt");
    std::string error;
    ASSERT_TRUE(platform::writeFileAtomically(
        bin + "/wine",
        "#!/bin/sh\nenv > '" + out + ".env'\n{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + out +
            ".tmp' && mv '" + out + ".tmp' '" + out + "'\n",
        error));
    ASSERT_EQ(::chmod((bin + "/wine").c_str(), 0755), 0);
    path.emplace("PATH", (bin + ":" + savedPath).c_str());
    ASSERT_TRUE(endpoint.setTitle(QByteArray("varnix menu")));
    setEngineChannelHook([this](std::string&) -> std::optional<EngineChannel> {
      tokens.push_back(endpoint.issueToken());
      return EngineChannel{endpoint.port(), tokens.back()};
    });
  }
  void TearDown() override {
    setEngineChannelHook({});
    path.reset();
    // Nothing we started may outlive the test, not even as a zombie.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ownChildren().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ownChildren().empty());
    EngineTest::TearDown();
  }
  // A Windows program as far as its first bytes go; wine is the one to read it, not the kernel.
  void windowsEngine() { folder.write("bin/acknex.exe", std::string("MZ\x90\0\3\0\0\0", 8)); }
  // One variable of the environment wine was started with, when it is there.
  std::optional<std::string> wineSaw(const std::string& name) const {
    std::istringstream lines(folder.read("wine.txt.env"));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    }
    return std::nullopt;
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  QTemporaryDir tools;
  std::optional<ScopedEnv> path;
  platform::CopyDataLoopbackEndpoint endpoint;
  std::vector<std::string> tokens;
};

TEST_F(WindowsEngine, StartsUnderWineWithTheSameArgumentsAndTheWayBack) {
  windowsEngine();
  // One left in our own environment (a menu started from a shell of an engine's) must give way.
  const ScopedEnv stale("VARNIX_MENU_TOKEN", "00000000000000000000000000000000");
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    ::unlink(folder.path("wine.txt").c_str());
    engineRun(singleOnMap2, enginePath());
    ASSERT_TRUE(waitForFile(folder, "wine.txt"));

    char real[PATH_MAX];
    ASSERT_NE(::realpath(folder.path().c_str(), real), nullptr);
    std::vector<std::string> expected{real, enginePath()};
    for (const std::string& a : platform::splitAtBlanks(defaultCommandLine)) expected.push_back(a);
    EXPECT_EQ(lines(folder.read("wine.txt")), expected);

    ASSERT_EQ(tokens.size(), size_t(start + 1));
    EXPECT_EQ(wineSaw("VARNIX_MENU_PORT"), std::to_string(endpoint.port()));
    const std::optional<std::string> token = wineSaw("VARNIX_MENU_TOKEN");
    ASSERT_TRUE(token);
    EXPECT_EQ(*token, tokens.back());
    EXPECT_EQ(token->size(), 32u);
    EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos) << *token;
    // The rest of the environment goes along: Wine needs HOME, DISPLAY and the like.
    EXPECT_EQ(wineSaw("PATH"), tools.path().toStdString() + ":" + savedPath);
  }
  EXPECT_NE(tokens[0], tokens[1]);
  EXPECT_EQ(folder.log(), "");
  EXPECT_FALSE(music.isPlaying());
}

// A launcher put in sees what is started: wine, then the engine and exactly the arguments of a native
// start.
TEST_F(WindowsEngine, ALauncherPutInIsGivenWineAndTheEngineInFrontOfTheArguments) {
  windowsEngine();
  recordLaunches();
  engineRun(singleOnMap2, enginePath());
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].file, tools.path().toStdString() + "/wine");
  std::vector<std::string> expected{enginePath()};
  for (const std::string& a : platform::splitAtBlanks(defaultCommandLine)) expected.push_back(a);
  EXPECT_EQ(launches[0].args, expected);
  EXPECT_EQ(launches[0].workingDir, platform::programFolder());
}

TEST_F(WindowsEngine, ANativeEngineStartsAsItIsWithoutTheWayBack) {
  const std::string out = folder.path("native.txt");
  folder.write("bin/acknex.exe", "#!/bin/sh\nenv > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n");
  ASSERT_EQ(::chmod(folder.path("bin/acknex.exe").c_str(), 0755), 0);
  engineRun(singleOnMap2, enginePath());
  ASSERT_TRUE(waitForFile(folder, "native.txt"));
  EXPECT_EQ(folder.read("native.txt").find("VARNIX_MENU_"), std::string::npos);
  EXPECT_FALSE(folder.exists("wine.txt"));
  EXPECT_TRUE(tokens.empty());
  EXPECT_EQ(folder.log(), "");
}

TEST_F(WindowsEngine, WithoutWineSaysWhatToInstallAndStartsNothing) {
  windowsEngine();
  recordLaunches();
  // Only an empty folder to search: not even a wine the machine may have counts.
  path.emplace("PATH", (tools.path().toStdString() + "/nothing-here").c_str());
  engineRun(singleOnMap2, enginePath());

  // Headers that do not say which kind count as the real engine's, a 32-bit one.
  expectLoggedOnce(
      "The engine is a 32-bit Windows program and needs wine, which is not on PATH: install the Debian packages "
      "wine and wine32 (after dpkg --add-architecture i386)");
  EXPECT_TRUE(launches.empty());
  EXPECT_TRUE(tokens.empty());
  EXPECT_TRUE(ownChildren().empty());
  // As any failed start: the game's key is written, the music plays on.
  EXPECT_EQ(stored("server", "run"), std::optional<std::string>("0"));
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(music.calls().empty());
}

// A process tree shaped like /proc, with only the entries the name lookup reads; a process is this
// user's unless another owner is given.
class FakeProc {
 public:
  FakeProc() : root_(dir_.path().toStdString()) {}
  void process(const std::string& pid, const char* exe, const std::string& cmdline, uid_t owner = ::getuid()) const {
    const std::string dir = root_ + "/" + pid;
    ::mkdir(dir.c_str(), 0755);
    if (exe) {
      EXPECT_EQ(::symlink(exe, (dir + "/exe").c_str()), 0);
    }
    std::string error;
    if (!cmdline.empty()) {
      EXPECT_TRUE(platform::writeFileAtomically(dir + "/cmdline", cmdline, error));
    }
    const std::string id = std::to_string(owner);
    EXPECT_TRUE(platform::writeFileAtomically(
        dir + "/status", "Name:\tx\nPid:\t" + pid + "\nUid:\t" + id + "\t" + id + "\t" + id + "\t" + id + "\n", error));
  }
  const std::string& root() const { return root_; }

 private:
  QTemporaryDir dir_;
  std::string root_;
};

using namespace std::string_literals;

TEST_F(EngineTest, AnEngineCountsWhateverItsFolderAndCase) {
  struct Case {
    const char* what;
    std::function<void(const FakeProc&)> extra;
    bool running;
  };
  const Case cases[] = {
      {"only other programs", [](const FakeProc&) {}, false},
      {"started elsewhere, in capitals",
       [](const FakeProc& p) { p.process("42", "/x/y/ACKNEX.EXE", "/x/y/ACKNEX.EXE\0-nx\0"s); }, true},
      {"run under Wine",
       [](const FakeProc& p) { p.process("77", "/usr/lib/wine/wine64-preloader", "C:\\games\\bin\\ACKNEX.EXE\0-d\0"s); },
       true},
      {"ours, though its program cannot be read",
       [](const FakeProc& p) { p.process("78", nullptr, "/opt/game/bin/acknex.exe\0"s); }, true},
      // Another user's game on the same machine must not block this player's.
      {"only another user's, by its own name and under Wine",
       [](const FakeProc& p) {
         p.process("80", "/x/y/acknex.exe", "/x/y/acknex.exe\0"s, ::getuid() + 1);
         p.process("81", "/usr/lib/wine/wine64-preloader", "C:\\games\\bin\\ACKNEX.EXE\0"s, ::getuid() + 1);
       },
       false},
      {"near misses",
       [](const FakeProc& p) {
         p.process("90", "/opt/acknex.exe.bak", "/opt/acknex.exe.bak\0"s);
         p.process("91", "/usr/bin/sh", "sh\0-c\0acknex.exe\0"s);
         p.process("acknex.exe", "/x/acknex.exe", "acknex.exe\0"s);  // not a process entry
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FakeProc proc;
    proc.process("1", "/usr/lib/systemd/systemd", "/sbin/init\0splash\0"s);
    proc.process("2", nullptr, "");  // a kernel thread: neither program nor command line
    proc.process("3", "/usr/bin/bash", "-bash\0"s);
    c.extra(proc);
    setProcessNamesSource([root = proc.root()] { return platform::processNames(root); });
    EXPECT_EQ(engineIsRunning(), c.running);
  }
}

}  // namespace

namespace {

struct PrefixCase {
  std::string made;
  const char* expected;
};

// The prefixes are the engine's only way to learn its role and the level; nothing between the parts
// may be trimmed or quoted, so an empty session name still leaves its switch.
TEST(EnginePrefixes, EachRoleGivesItsLine) {
  const PrefixCase cases[] = {
      {singleplayerParameters(2), "main_all.wdl -d singleplayer -d level_2"},
      {hostParameters(1, "office", 2315), "main_all.wdl -d multiplayer_server -sv -cl -d level_1 -sn office -port 2315"},
      {hostParameters(5, "", 2400), "main_all.wdl -d multiplayer_server -sv -cl -d level_5 -sn  -port 2400"},
      {hostParameters(3, "big room", 2315), "main_all.wdl -d multiplayer_server -sv -cl -d level_3 -sn big room -port 2315"},
      {clientParameters(1), "main_all.wdl -d client_connect -d multiplayer_client -d level_1"},
  };
  for (const PrefixCase& c : cases) EXPECT_EQ(c.made, c.expected);
}

}  // namespace
