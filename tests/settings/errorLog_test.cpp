#include <gtest/gtest.h>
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

TEST(ErrorLog, UnwritableLogReportsFailureWithoutThrowing) {
  TempProgramFolder folder;
  ::mkdir(folder.path("menuError.log").c_str(), 0755);  // cannot be opened for appending
  EXPECT_FALSE(settings::errorLog(settings::err::createPath115));
}

}  // namespace
