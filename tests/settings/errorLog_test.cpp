#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QLocale>
#include <regex>
#include <thread>
#include <vector>

#include "settings/errorMessages.h"
#include "testSupport.h"

namespace {

const std::string rule = "//" + std::string(69, '-');

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

TEST(ErrorLog, EntryShape) {
  const std::string e = settings::formatLogEntry("Could not create path! [115]", "22.12.26 10:00:00");
  EXPECT_EQ(e, rule + "\r\n// from: 22.12.26 10:00:00\r\n" + rule + "\r\nCould not create path! [115]\r\n\r\n\r\n");
  EXPECT_EQ(rule.size(), 71u);
}

TEST(ErrorLog, FirstErrorCreatesTheFileAndTheNextAppends) {
  TempProgramFolder folder;
  ASSERT_TRUE(settings::errorLog(settings::err::writeProfile131, "No such file or directory"));
  ASSERT_TRUE(settings::errorLog(settings::err::engineNotFound143));
  const std::vector<std::string> lines = splitLines(folder.read("menuError.log"));
  ASSERT_EQ(lines.size(), 13u);  // 7 lines (coded line + error text) and 6
  EXPECT_EQ(lines[0], rule);
  EXPECT_EQ(lines[1].rfind("// from: ", 0), 0u);
  EXPECT_EQ(lines[2], rule);
  EXPECT_EQ(lines[3], "Could not write profile! [131]");
  EXPECT_EQ(lines[4], "No such file or directory");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], rule);
  EXPECT_EQ(lines[10], "Acknex.exe was not found! [143]");
  EXPECT_EQ(lines[11], "");
  EXPECT_EQ(lines[12], "");

  // The date line follows the user's short date and long time format.
  const QLocale loc = QLocale::system();
  const QString date = loc.toString(QDate::currentDate(), QLocale::ShortFormat);
  EXPECT_EQ(lines[1].rfind("// from: " + date.toStdString() + " ", 0), 0u) << lines[1];
}

TEST(ErrorLog, ManyThreadsNeverInterleave) {
  TempProgramFolder folder;
  constexpr int threads = 8;
  constexpr int perThread = 60;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([t] {
      for (int i = 0; i < perThread; ++i) {
        settings::errorLog("Could not send message [148]\r\nthread " + std::to_string(t) + " entry " +
                           std::to_string(i) + std::string(200, 'x'));
      }
    });
  }
  for (auto& th : pool) th.join();

  const std::string log = folder.read("menuError.log");
  const std::regex entry(rule + "\r\n// from: [^\r\n]*\r\n" + rule +
                         "\r\nCould not send message \\[148\\]\r\nthread (\\d) entry (\\d+)x{200}\r\n\r\n\r\n");
  std::vector<int> seen(threads * perThread, 0);
  size_t pos = 0;
  int count = 0;
  std::smatch m;
  while (pos < log.size()) {
    const std::string rest = log.substr(pos);
    ASSERT_TRUE(std::regex_search(rest, m, entry, std::regex_constants::match_continuous))
        << "broken entry at byte " << pos;
    ++seen[std::stoi(m[1]) * perThread + std::stoi(m[2])];
    pos += static_cast<size_t>(m.length(0));
    ++count;
  }
  EXPECT_EQ(count, threads * perThread);
  for (int s : seen) EXPECT_EQ(s, 1);
}

// Files may not grow past the limit while it lives. A write that crosses it takes what fits and comes
// up short, the next one fails with EFBIG (SIGXFSZ ignored, as it would otherwise end the process): the
// shape of a write into a disk that fills half-way through an entry.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldSignal_;
};

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.emplace_back(e->d_name);
    }
    ::closedir(dir);
  }
  return names;
}

// Neither the copy that would replace the log nor the entry itself fits: no part of the entry may stay
// at the log's end, where the next entry would follow a torn one; and once there is room again, the
// next entry follows the old ones directly.
TEST(ErrorLog, AnEntryThatComesUpShortLeavesTheLogAsItWas) {
  TempProgramFolder folder;
  ASSERT_TRUE(settings::errorLog(settings::err::writeProfile131, std::string(100 * 1000, 'o')));
  const std::string before = folder.read("menuError.log");
  const std::string message = std::string(settings::err::sendToPeer148) + std::string(3000, 'x');
  {
    const FileSizeLimit limit(before.size() + 1000);
    EXPECT_FALSE(settings::errorLog(message));
  }
  EXPECT_EQ(folder.read("menuError.log"), before);
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"menuError.log"});

  ASSERT_TRUE(settings::errorLog(message));
  const std::string after = folder.read("menuError.log");
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(after.substr(0, before.size()), before);
  const std::string added = after.substr(before.size());
  const std::regex entry(rule + "\r\n// from: [^\r\n]*\r\n" + rule + "\r\nCould not send message \\[148\\]\r\nx{3000}\r\n\r\n\r\n");
  EXPECT_TRUE(std::regex_match(added, entry)) << added.substr(0, 300);
}

TEST(ErrorLog, UnwritableLogReportsFailureWithoutThrowing) {
  TempProgramFolder folder;
  ::mkdir(folder.path("menuError.log").c_str(), 0755);  // cannot be opened for appending
  EXPECT_FALSE(settings::errorLog(settings::err::createPath115));
}

}  // namespace
