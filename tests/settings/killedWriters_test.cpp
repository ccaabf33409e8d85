#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "settings/currentProfile.h"
#include "settings/errorMessages.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "settings/profileStore.h"
#include "testSupport.h"

// Every file the program writes, written over and over by a child process that is killed at random
// points while this process reads the files: each is there at every read and always a whole version,
// and what the kills leave behind goes at the next start.
namespace {

// Large enough that writing takes a while, so that kills land inside the writes.
const std::string valueOf[2] = {std::string(128 * 1024, 'a'), std::string(128 * 1024, 'b')};

std::string profileText(const char* name, int version) {
  return "[player]\r\nname=" + std::string(name) + "\r\n[pad]\r\nx=" + valueOf[version] + "\r\n";
}

// A file that must be one of these texts exactly.
std::function<bool(const std::string&)> oneOf(std::vector<std::string> texts) {
  return [texts = std::move(texts)](const std::string& bytes) {
    return std::find(texts.begin(), texts.end(), bytes) != texts.end();
  };
}

// The lobby's keys before a game, as a dialog writes them: one key after another, so the file may
// hold any mix of old and new values, but each of them whole.
std::vector<std::string> serverVersions() {
  std::vector<std::string> texts;
  const std::string base = "[player]\r\nname=ace\r\n[server]\r\nsession=x\r\nmap=0\r\n";
  for (int session = 0; session < 2; ++session) {
    for (int map = 0; map < 2; ++map) {
      settings::IniDocument d = settings::IniDocument::parse(base);
      d.set("server", "session", valueOf[session]);
      d.set("server", "map", std::to_string(map));
      texts.push_back(d.serialize());
    }
  }
  return texts;
}

void writeServerKeys(int i) {
  iniOpen();
  iniWriteString("server", "session", valueOf[i % 2]);
  iniWriteInteger("server", "map", i % 2);
  iniClose();
}

// A new profile's file: the defaults with its name and its date, whatever the date.
bool wholeNewProfile(const std::string& bytes) {
  settings::IniDocument d = settings::IniDocument::parse(bytes);
  if (!d.text("general", "created")) return false;
  d.set("general", "created", "-");
  settings::IniDocument expected = settings::IniDocument::parse(defaultSettingsText());
  expected.set("general", "created", "-");
  expected.set("player", "name", "zed");
  return d.serialize() == expected.serialize();
}

// Two messages large enough that writing one entry takes a while.
const std::string logMessage[2] = {"Could not send message [148]\r\n" + std::string(64 * 1024, 'x'),
                                   "Could not send message [155]\r\n" + std::string(64 * 1024, 'y')};

// A log of whole entries only, each holding one of the messages.
bool wholeEntries(const std::string& log) {
  const std::string rule = "//" + std::string(69, '-') + "\r\n";
  size_t pos = 0;
  while (pos < log.size()) {
    if (log.compare(pos, rule.size() + 9, rule + "// from: ") != 0) return false;
    const size_t dateEnd = log.find("\r\n", pos + rule.size() + 9);
    if (dateEnd == std::string::npos) return false;
    pos = dateEnd + 2;
    if (log.compare(pos, rule.size(), rule) != 0) return false;
    pos += rule.size();
    bool found = false;
    for (const std::string& m : logMessage) {
      if (log.compare(pos, m.size() + 6, m + "\r\n\r\n\r\n") == 0) {
        pos += m.size() + 6;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return !log.empty();
}

struct Watched {
  const char* file;
  std::function<bool(const std::string&)> whole;
};

struct KillCase {
  const char* name;
  // Makes every watched file, whole, before the first write.
  std::function<void(TempProgramFolder&)> setup;
  // One write of the writer, of version i % 2.
  std::function<void(int i)> write;
  std::vector<Watched> watched;
  // Between two kills: back to a small file, for a file that only grows.
  std::function<void(TempProgramFolder&)> restart = nullptr;
  // Whether every write changes a watched file, so that a reader must have seen it change.
  bool changes = true;
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> found;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      if (platform::isInterruptedWriteName(e->d_name)) found.emplace_back(e->d_name);
    }
    ::closedir(dir);
  }
  return found;
}

class KilledWriters : public SettingsFolderTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledWriters, NeverLeaveAFileMissingOrTorn) {
  const KillCase& c = GetParam();
  ::mkdir(folder.path("profiles").c_str(), 0755);
  folder.write("profiles/notes.txt", "not ours");
  c.setup(folder);

  // Kills fall within a few writes' time, however fast this machine writes.
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= 4; ++i) c.write(i);
  const auto perWrite = std::max<std::int64_t>(
      200, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() / 4);
  if (c.restart) c.restart(folder);

  std::mt19937 rng(11);
  int rounds = 0, reads = 0, missing = 0, torn = 0, changes = 0;
  std::vector<std::string> last(c.watched.size());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  for (; rounds < 100 && std::chrono::steady_clock::now() < deadline; ++rounds) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(20);  // never outlives a parent that went away
      for (int i = 0;; ++i) c.write(i);
    }
    // The child takes a moment to start; then the kill falls within its first few writes.
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(500) +
                        std::chrono::microseconds(rng() % static_cast<unsigned>(3 * perWrite));
    do {
      for (size_t w = 0; w < c.watched.size(); ++w) {
        const platform::ReadResult r = platform::readWholeFile(folder.path(c.watched[w].file));
        ++reads;
        if (r.status != platform::ReadStatus::ok) {
          ++missing;
        } else if (!c.watched[w].whole(r.bytes)) {
          ++torn;
        } else if (r.bytes != last[w]) {
          ++changes;
          last[w] = r.bytes;
        }
      }
    } while (std::chrono::steady_clock::now() < killAt);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const Watched& w : c.watched) {
      const platform::ReadResult r = platform::readWholeFile(folder.path(w.file));
      EXPECT_TRUE(r.status == platform::ReadStatus::ok && w.whole(r.bytes)) << w.file << " after kill " << rounds;
    }
    if (c.restart) c.restart(folder);
  }
  EXPECT_EQ(missing, 0) << "reads that found no file";
  EXPECT_EQ(torn, 0) << "reads that found part of a file";
  if (c.changes) {
    EXPECT_GT(changes, static_cast<int>(c.watched.size())) << "no file changed while it was read";
  }
  EXPECT_GE(rounds, 20);

  // What the kills left behind goes at the next start, and only that.
  const size_t left = leftovers(folder.path()).size() + leftovers(folder.path("profiles")).size();
  std::cout << c.name << ": " << rounds << " kills, " << reads << " reads, " << left << " temporary files left\n";
  platform::removeInterruptedWrites(platform::programFolder());
  platform::removeInterruptedWrites(platform::programPath("profiles"));
  EXPECT_TRUE(leftovers(folder.path()).empty());
  EXPECT_TRUE(leftovers(folder.path("profiles")).empty());
  EXPECT_EQ(folder.read("profiles/notes.txt"), "not ours");
  for (const Watched& w : c.watched) EXPECT_TRUE(folder.exists(w.file)) << w.file;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KilledWriters,
    ::testing::Values(
        // A dialog's writes: each replaces the settings file.
        KillCase{"settingsWrites",
                 [](TempProgramFolder& f) { f.write("varnix.ini", profileText("ace", 0)); },
                 [](int i) {
                   iniOpen();
                   iniWriteString("pad", "x", valueOf[i % 2]);
                   iniRelease();
                 },
                 {{"varnix.ini", oneOf({profileText("ace", 0), profileText("ace", 1)})}}},
        // Closing the settings refreshes the current profile's file with a copy.
        KillCase{"profileRefresh",
                 [](TempProgramFolder& f) {
                   f.write("varnix.ini", profileText("ace", 0));
                   f.write("profiles/ace.ini", profileText("ace", 0));
                   currentProfile = "ace";
                 },
                 [](int i) {
                   iniOpen();
                   iniWriteString("pad", "x", valueOf[i % 2]);
                   iniClose();
                 },
                 {{"profiles/ace.ini", oneOf({profileText("ace", 0), profileText("ace", 1)})},
                  {"varnix.ini", oneOf({profileText("ace", 0), profileText("ace", 1)})}}},
        // Selecting a profile stores the settings into the outgoing one and copies the chosen one over
        // the settings file.
        KillCase{"profileSelection",
                 [](TempProgramFolder& f) {
                   f.write("varnix.ini", profileText("ace", 0));
                   f.write("profiles/ace.ini", profileText("ace", 0));
                   f.write("profiles/bo.ini", profileText("bo", 1));
                   currentProfile = "ace";
                 },
                 [](int i) {
                   const char* name = i % 2 ? "bo" : "ace";
                   switchSettingsToProfile(name);
                   currentProfile = name;
                 },
                 {{"varnix.ini", oneOf({profileText("ace", 0), profileText("bo", 1)})},
                  {"profiles/ace.ini", oneOf({profileText("ace", 0)})},
                  {"profiles/bo.ini", oneOf({profileText("bo", 1)})}}},
        // A new profile's file is never seen without its name.
        KillCase{"newProfile",
                 [](TempProgramFolder&) {
                   std::string error;
                   ASSERT_TRUE(writeNewProfile("zed", error)) << error;
                 },
                 [](int) {
                   std::string error;
                   writeNewProfile("zed", error);
                 },
                 {{"profiles/zed.ini", wholeNewProfile}},
                 nullptr,
                 false},
        // The error log grows by whole entries.
        KillCase{"errorLog",
                 [](TempProgramFolder&) { settings::errorLog(logMessage[0]); },
                 [](int i) { settings::errorLog(logMessage[i % 2]); },
                 {{"menuError.log", wholeEntries}},
                 [](TempProgramFolder& f) {
                   f.write("menuError.log", "");
                   settings::errorLog(logMessage[0]);
                 }},
        // The lobby's settings before a game, through the settings writers, and the profile refresh
        // after them.
        KillCase{"lobbySettings",
                 [](TempProgramFolder& f) {
                   const std::string first = serverVersions()[0];
                   f.write("varnix.ini", first);
                   f.write("profiles/ace.ini", first);
                   currentProfile = "ace";
                 },
                 writeServerKeys,
                 {{"varnix.ini", oneOf(serverVersions())}, {"profiles/ace.ini", oneOf(serverVersions())}}}));

}  // namespace
