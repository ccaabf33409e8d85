#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <optional>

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

// Which Wine can start an engine depends on the kind of Windows program it is, read from its headers.
TEST(WindowsProgram, TheKindComesFromTheHeaders) {
  QTemporaryDir dir;
  // A DOS header pointing at a PE header at 0x40 with the given machine.
  auto pe = [](unsigned machine) {
    std::string b(0x80, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    b[0x3c] = 0x40;
    b.replace(0x40, 4, std::string("PE\0\0", 4));
    b[0x44] = static_cast<char>(machine & 0xff);
    b[0x45] = static_cast<char>(machine >> 8);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    platform::WindowsProgram kind;
  } cases[] = {
      {"i386", pe(0x14c), platform::WindowsProgram::bits32},
      {"amd64", pe(0x8664), platform::WindowsProgram::bits64},
      {"arm64", pe(0xaa64), platform::WindowsProgram::unknown},
      {"cut short", std::string("MZ\x90\0", 4), platform::WindowsProgram::unknown},
      {"PE pointer past the end", [&] {
         std::string b = pe(0x14c);
         b[0x3c] = 0x7e;
         return b;
       }(), platform::WindowsProgram::unknown},
      {"a script", "#!/bin/sh\n", platform::WindowsProgram::none},
      {"empty", "", platform::WindowsProgram::none},
  };
  for (const Case& c : cases) {
    const std::string file = dir.filePath(c.name).toStdString();
    std::string error;
    ASSERT_TRUE(platform::writeFileAtomically(file, c.bytes, error)) << error;
    EXPECT_EQ(platform::windowsProgram(file), c.kind) << c.name;
  }
  EXPECT_EQ(platform::windowsProgram(dir.filePath("missing").toStdString()), platform::WindowsProgram::none);
}

TEST(LaunchProcess, FailuresComeBackAsTheSystemsText) {
  QTemporaryDir dir;
  const std::string missingProgram = dir.path().toStdString() + "/nothing";
  std::string error;
  EXPECT_FALSE(platform::launchProcess(missingProgram, {}, dir.path().toStdString(), error));
  EXPECT_EQ(error, platform::systemErrorText(ENOENT));

  // The program exists, but the folder it should run in does not: it must not run somewhere else.
  error.clear();
  EXPECT_FALSE(platform::launchProcess("/bin/true", {}, dir.path().toStdString() + "/gone", error));
  EXPECT_EQ(error, platform::systemErrorText(ENOENT));
}

// A status file as the kernel writes it, shortened: the Uid line holds the real, effective, saved and
// file-system user ids.
std::string statusText(const std::string& uids) {
  return "Name:\tacknex.exe\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t10\nPid:\t10\nPPid:\t1\n"
         "TracerPid:\t0\nUid:\t" + uids + "\nGid:\t100\t100\t100\t100\nFDSize:\t64\n";
}

// The real user, then the effective user as the saved and file-system ones.
std::string ids(uid_t real, uid_t effective) {
  const std::string e = std::to_string(effective);
  return std::to_string(real) + "\t" + e + "\t" + e + "\t" + e;
}

TEST(ProcessNames, ListsThisProcessFromTheRealProc) {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(n, 0);
  std::string name(exe, static_cast<std::size_t>(n));
  name = name.substr(name.find_last_of('/') + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });

  const Words names = platform::processNames();
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(std::find(names.begin(), names.end(), ""), names.end());

  // The kernel's own status files name this process's user, and no other.
  const Words others = platform::processNames("/proc", ::getuid() + 1);
  EXPECT_EQ(std::count(others.begin(), others.end(), name), 0) << name;
}

TEST(ProcessNames, BothSourcesAreCutAtEitherSlashAndLowerCased) {
  using namespace std::string_literals;
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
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
    ASSERT_TRUE(platform::writeFileAtomically(d + "/status", statusText(ids(::getuid(), ::getuid())), error));
  };
  process("10", "/usr/lib/wine/wine64-preloader", "C:\\games\\bin\\ACKNEX.EXE\0-nx\0100\0"s);
  process("11", "/opt/Game/Bin/Engine (deleted)", "");
  process("12", nullptr, "");
  process("self", "/x/notapid", "notapid\0"s);
  // Just started through Wine, before Wine names the process after the Windows program: the loader,
  // maybe handed over to the preloader, and then the program.
  process("13", "/usr/lib/wine/wine64", "/usr/lib/wine/wine64\0/games/bin/Starter.exe\0-nx\0"s);
  process("14", "/usr/lib/wine/wine64-preloader", "wine64-preloader\0/usr/lib/wine/wine64\0/g/Other.EXE\0"s);
  // Wine by itself names nothing more.
  process("15", "/usr/bin/wine", "wine\0"s);

  Words names = platform::processNames(root);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Words{"acknex.exe", "engine", "other.exe", "starter.exe", "wine", "wine64", "wine64-preloader",
                          "wine64-preloader"}));
}

// Another user's game on the same machine must not keep this player from starting one: a process
// counts when the real user, the one who started it, is the owner asked for, whatever name it runs
// under. A test tree's files all belong to the test's user, so owners come from the status files.
TEST(ProcessNames, OnlyTheOwnersProcessesAreListed) {
  using namespace std::string_literals;
  constexpr uid_t us = 4242, them = 4343;
  const std::string engine = "/opt/game/bin/acknex.exe\0-nx\0100\0"s;
  const std::string wine = "C:\\games\\bin\\ACKNEX.EXE\0-nx\0100\0"s;
  struct Case {
    const char* what;
    const char* exe;
    std::string cmdline;
    std::optional<std::string> status;  // none: the process ended before its status was read
    bool listed;
  };
  const Case cases[] = {
      {"ours", "/opt/game/bin/acknex.exe", engine, statusText(ids(us, us)), true},
      {"ours under Wine", "/usr/lib/wine/wine64-preloader", wine, statusText(ids(us, us)), true},
      {"ours, its program unreadable", nullptr, engine, statusText(ids(us, us)), true},
      {"ours, running a program that takes another user's rights", "/opt/game/bin/acknex.exe", engine,
       statusText(ids(us, them)), true},
      {"another user's", "/opt/game/bin/acknex.exe", engine, statusText(ids(them, them)), false},
      {"another user's under Wine", "/usr/lib/wine/wine64-preloader", wine, statusText(ids(them, them)), false},
      {"another user's, running with our rights", "/opt/game/bin/acknex.exe", engine,
       statusText(ids(them, us)), false},
      {"another user's whose id begins like ours", "/opt/game/bin/acknex.exe", engine,
       statusText(ids(424242, 424242)), false},
      {"gone before its owner was read", "/opt/game/bin/acknex.exe", engine, std::nullopt, false},
      {"a status without its owner", "/opt/game/bin/acknex.exe", engine,
       "Name:\tacknex.exe\nPid:\t10\nGid:\t4242\t4242\t4242\t4242\n"s, false},
      {"a name line that looks like an owner", "/opt/game/bin/acknex.exe", engine,
       "Name:\tUid:\t4242\nPid:\t10\nUid:\t" + ids(them, them) + "\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    std::string error;
    // A shell of ours beside it, so that an empty list cannot pass for a filtered one.
    ASSERT_EQ(::mkdir((root + "/3").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/usr/bin/bash", (root + "/3/exe").c_str()), 0);
    ASSERT_TRUE(platform::writeFileAtomically(root + "/3/status", statusText(ids(us, us)), error));
    const std::string d = root + "/4242";
    ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
    if (c.exe) {
      ASSERT_EQ(::symlink(c.exe, (d + "/exe").c_str()), 0);
    }
    ASSERT_TRUE(platform::writeFileAtomically(d + "/cmdline", c.cmdline, error));
    if (c.status) {
      ASSERT_TRUE(platform::writeFileAtomically(d + "/status", *c.status, error));
    }

    const Words names = platform::processNames(root, us);
    EXPECT_NE(std::find(names.begin(), names.end(), "bash"), names.end());
    if (c.listed) {
      EXPECT_NE(std::find(names.begin(), names.end(), "acknex.exe"), names.end());
    } else {
      EXPECT_EQ(names, Words{"bash"});  // nothing of the other process
    }
  }
}

}  // namespace
