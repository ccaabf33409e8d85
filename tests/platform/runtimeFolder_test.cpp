#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <QTemporaryDir>

#include "platform/runtimeFolder.h"
#include "platform/singleInstance.h"
#include "testSupport.h"

namespace {

using platform::FolderVerdict;

// The user nobody, for the one case that needs a folder of another owner (only root can make one).
constexpr uid_t nobody = 65534;

mode_t modeOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode;
}

TEST(RuntimeFolder, JudgesAFolderByItsOwnLstatData) {
  const uid_t me = 1000;
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    FolderVerdict verdict;
  };
  const Case cases[] = {
      {"our closed folder", S_IFDIR | 0700, me, FolderVerdict::fit},
      {"closed, even to us for writing", S_IFDIR | 0500, me, FolderVerdict::fit},
      {"another user's", S_IFDIR | 0700, me + 1, FolderVerdict::otherOwner},
      {"root's", S_IFDIR | 0700, 0, FolderVerdict::otherOwner},
      {"readable by the group", S_IFDIR | 0740, me, FolderVerdict::openToOthers},
      {"enterable by others", S_IFDIR | 0701, me, FolderVerdict::openToOthers},
      {"the shared temporary folder", S_IFDIR | 01777, me, FolderVerdict::openToOthers},
      {"a link", S_IFLNK | 0777, me, FolderVerdict::notAFolder},
      {"a file", S_IFREG | 0600, me, FolderVerdict::notAFolder},
      {"a socket", S_IFSOCK | 0700, me, FolderVerdict::notAFolder},
  };
  for (const Case& c : cases) {
    struct stat info {};
    info.st_mode = c.mode;
    info.st_uid = c.owner;
    EXPECT_EQ(platform::judgePrivateFolder(info, me), c.verdict) << c.what;
  }
}

// Without a session folder, ours is made in the temporary folder, or what is found there is checked.
TEST(RuntimeFolder, MakesItsOwnClosedFolderOrRefusesWhatIsThere) {
  const uid_t me = ::geteuid();
  struct Case {
    const char* what;
    std::function<bool(const std::string& path, const std::string& base)> prepare;  // false: skip
    std::optional<std::string> refusal;  // the reason given, or used
  };
  const Case cases[] = {
      {"missing: made closed", [](const std::string&, const std::string&) { return true; }, std::nullopt},
      {"ours already", [](const std::string& p, const std::string&) { return ::mkdir(p.c_str(), 0700) == 0; },
       std::nullopt},
      {"a link to a closed folder of ours",
       [](const std::string& p, const std::string& base) {
         const std::string target = base + "/elsewhere";
         return ::mkdir(target.c_str(), 0700) == 0 && ::symlink(target.c_str(), p.c_str()) == 0;
       },
       "it is not a folder"},
      {"a file",
       [](const std::string& p, const std::string&) {
         const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0600);
         return fd >= 0 && ::close(fd) == 0;
       },
       "it is not a folder"},
      {"open to the group",
       [](const std::string& p, const std::string&) { return ::mkdir(p.c_str(), 0700) == 0 && ::chmod(p.c_str(), 0750) == 0; },
       "other users have access to it"},
      {"open to others",
       [](const std::string& p, const std::string&) { return ::mkdir(p.c_str(), 0700) == 0 && ::chmod(p.c_str(), 0703) == 0; },
       "other users have access to it"},
      {"another user's, made first",
       [](const std::string& p, const std::string&) {
         return ::geteuid() == 0 && ::mkdir(p.c_str(), 0700) == 0 && ::chown(p.c_str(), nobody, nobody) == 0;
       },
       "it belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir tmp;
    const std::string base = tmp.path().toStdString();
    const std::string expected = base + "/varnix-" + std::to_string(me);
    if (!c.prepare(expected, base)) {
      ASSERT_NE(::geteuid(), 0u) << "could not prepare the case";
      continue;  // needs root
    }
    const mode_t before = modeOf(expected);
    const platform::RuntimeFolder folder = platform::privateRuntimeFolder(nullptr, base.c_str(), me);
    if (c.refusal) {
      EXPECT_FALSE(folder);
      EXPECT_NE(folder.error.find(expected), std::string::npos) << folder.error;
      EXPECT_NE(folder.error.find(*c.refusal), std::string::npos) << folder.error;
      EXPECT_EQ(modeOf(expected), before) << "a refused folder is left as it was";
    } else {
      EXPECT_EQ(folder.path, expected) << folder.error;
      EXPECT_EQ(modeOf(expected), S_IFDIR | 0700);
    }
  }
}

TEST(RuntimeFolder, TakesTheSessionFolderOnlyWhenItIsClosedAndOurs) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string& base)> xdg;  // made under base
    bool used;
  };
  const Case cases[] = {
      {"closed and ours",
       [](const std::string& b) { return ::mkdir((b + "/run").c_str(), 0700) == 0 ? b + "/run" : ""; }, true},
      {"given with a trailing slash",
       [](const std::string& b) { return ::mkdir((b + "/run").c_str(), 0700) == 0 ? b + "/run/" : ""; }, true},
      {"open to others",
       [](const std::string& b) {
         return ::mkdir((b + "/run").c_str(), 0700) == 0 && ::chmod((b + "/run").c_str(), 0755) == 0 ? b + "/run" : "";
       },
       false},
      {"a link",
       [](const std::string& b) {
         return ::mkdir((b + "/run").c_str(), 0700) == 0 && ::symlink((b + "/run").c_str(), (b + "/link").c_str()) == 0
                    ? b + "/link"
                    : "";
       },
       false},
      {"missing", [](const std::string& b) { return b + "/gone"; }, false},
      {"relative", [](const std::string&) { return std::string("run"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir tmp;
    const std::string base = tmp.path().toStdString();
    const std::string xdg = c.xdg(base);
    ASSERT_FALSE(xdg.empty());
    const platform::RuntimeFolder folder = platform::privateRuntimeFolder(xdg.c_str(), base.c_str(), ::geteuid());
    ASSERT_TRUE(folder) << folder.error;
    EXPECT_EQ(folder.path, c.used ? base + "/run" : base + "/varnix-" + std::to_string(::geteuid()));
  }
}

TEST(SingleInstance, OneHolderAtATimeInThePrivateFolder) {
  QTemporaryDir tmp;
  const std::string run = tmp.path().toStdString() + "/run";
  ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
  ScopedEnv xdg("XDG_RUNTIME_DIR", run.c_str());
  {
    platform::SingleInstance first("guard");
    ASSERT_TRUE(first.acquired()) << first.error();
    EXPECT_EQ(first.lockPath(), run + "/guard.lock");
    platform::SingleInstance second("guard");
    EXPECT_FALSE(second.acquired());
    EXPECT_EQ(second.error(), "") << "held by another copy is no error";
  }
  platform::SingleInstance again("guard");
  EXPECT_TRUE(again.acquired()) << again.error();
}

TEST(SingleInstance, ARefusedFolderIsReportedNotTakenForASecondCopy) {
  QTemporaryDir tmp;
  const std::string base = tmp.path().toStdString();
  // Someone made a file where our folder belongs.
  const std::string squatted = base + "/varnix-" + std::to_string(::geteuid());
  const int fd = ::open(squatted.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmpdir("TMPDIR", base.c_str());

  platform::SingleInstance guard("guard");
  EXPECT_FALSE(guard.acquired());
  EXPECT_NE(guard.error().find(squatted), std::string::npos) << guard.error();
  EXPECT_NE(guard.error().find("not a folder"), std::string::npos) << guard.error();
}

}  // namespace
