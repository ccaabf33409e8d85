/*
 * Checks argument splitting, program launching and process listing in the platform layer against
 * literal cases, launches that must fail and the running system. The process list is read twice:
 * from the real /proc, where the test's own executable must appear, and from a made-up tree in a
 * temporary folder, where the exact result can be stated.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cctype>

#include "platform/fileOps.h"
#include "platform/launchProcess.h"
#include "platform/processNames.h"

namespace {

using Words = std::vector<std::string>;

TEST(SplitAtBlanks, RunsOfBlanksGiveNoEmptyArguments) {
  struct Case {
    const char* text;
    Words words;
  };
  const Case cases[] = {
      {"a b", {"a", "b"}},
      {"-nx 100 -diag  -d brennwick", {"-nx", "100", "-diag", "-d", "brennwick"}},
      {"  lead and trail  ", {"lead", "and", "trail"}},
      {"one", {"one"}},
      {"", {}},
      {"   ", {}},
      {"tab\tstays", {"tab\tstays"}},  // only blanks separate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::splitAtBlanks(c.text), c.words);
  }
}

TEST(LaunchProcess, FailuresComeBackAsTheSystemsText) {
  QTemporaryDir dir;
  const std::string missingProgram = dir.path().toStdString() + "/nothing";
  std::string error;
  EXPECT_FALSE(platform::launchProcess(missingProgram, {}, dir.path().toStdString(), error));
  EXPECT_EQ(error, platform::systemErrorText(ENOENT));

  // The program exists, but the folder it should run in does not: it must not run somewhere else.
  error.clear();
  // The text was emptied beforehand, so what is compared below can only come from this call and
  // not from the missing program above.
  EXPECT_FALSE(platform::launchProcess("/bin/true", {}, dir.path().toStdString() + "/gone", error));
  EXPECT_EQ(error, platform::systemErrorText(ENOENT));
}

TEST(ProcessNames, ListsThisProcessFromTheRealProc) {
  char exe[4096];
  // readlink writes no terminating NUL, so the returned length alone bounds the name.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  std::string name(exe, static_cast<std::size_t>(n));
  name = name.substr(name.find_last_of('/') + 1);
  // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });

  const Words names = platform::processNames();
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(std::find(names.begin(), names.end(), ""), names.end());
}

TEST(ProcessNames, BothSourcesAreCutAtEitherSlashAndLowerCased) {
  using namespace std::string_literals;
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  // A null exe leaves out the link and an empty cmdline leaves out the file, so a process can lack
  // either source.
  const auto process = [&](const std::string& pid, const char* exe, const std::string& cmdline) {
    const std::string d = root + "/" + pid;
    ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
    if (exe) {
      ASSERT_EQ(::symlink(exe, (d + "/exe").c_str()), 0);
    }
    std::string error;
    if (!cmdline.empty()) {
      ASSERT_TRUE(platform::writeFileAtomically(d + "/cmdline", cmdline, error));
    }
  };
  // The s suffix keeps the bytes after the first NUL. The link yields wine64-preloader; the first
  // argument, cut at its last backslash, yields acknex.exe.
  process("10", "/usr/lib/wine/wine64-preloader", "C:\\games\\bin\\ACKNEX.EXE\0-nx\0100\0"s);
  process("11", "/opt/Game/Bin/Engine (deleted)", "");
  // With neither source there is no name to list, not even an empty one.
  process("12", nullptr, "");
  process("self", "/x/notapid", "notapid\0"s);

  Words names = platform::processNames(root);
  // Directory order is unspecified, so sort before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Words{"acknex.exe", "engine", "wine64-preloader"}));
}

}  // namespace
