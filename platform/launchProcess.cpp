#include "launchProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/fileOps.h"

extern char** environ;

namespace platform {
namespace {

// Owns the posix_spawn descriptions so every way out of launchProcess releases them.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool haveActions = false;
  bool haveAttributes = false;
  ~SpawnSetup() {
    if (haveActions) posix_spawn_file_actions_destroy(&actions);
    if (haveAttributes) posix_spawnattr_destroy(&attributes);
  }
};

// The engine runs for as long as the player plays, and we never look at its exit status; yet an exited
// child that nobody waits for stays a zombie until the menu ends. Ignoring SIGCHLD would reap it, but
// that setting is process-wide and would take exit statuses away from every other child we run (Qt's
// process class waits for its own). So each launched child gets a small detached thread that waits for
// exactly that pid and nothing else. It touches no shared state, so it may outlive everything, and a
// blocked waitpid costs nothing while the game runs.
void reapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the game still runs; only its exit leaves a zombie until the menu ends.
  }
}

}  // namespace

bool launchProcess(const std::string& file, const std::vector<std::string>& args, const std::string& workingDir,
                   std::string& error) {
  return launchProcess(file, args, workingDir, {}, error);
}

bool launchProcess(const std::string& file, const std::vector<std::string>& args, const std::string& workingDir,
                   const std::vector<std::string>& environment, std::string& error) {
  SpawnSetup setup;
  int rc = posix_spawn_file_actions_init(&setup.actions);
  if (rc != 0) {
    error = systemErrorText(rc);
    return false;
  }
  setup.haveActions = true;
  if (!workingDir.empty()) {
    rc = posix_spawn_file_actions_addchdir_np(&setup.actions, workingDir.c_str());
    if (rc != 0) {
      error = systemErrorText(rc);
      return false;
    }
  }

  // The child starts from a clean signal state: our threads may block signals they handle elsewhere
  // (termination requests go through the event loop), and a blocked or ignored SIGINT/SIGTERM/SIGPIPE
  // inherited by the game would make it impossible to stop the usual way.
  rc = posix_spawnattr_init(&setup.attributes);
  if (rc != 0) {
    error = systemErrorText(rc);
    return false;
  }
  setup.haveAttributes = true;
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(file.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Ours, less what is given anew, then what is given: one name never stands twice, so the child sees the
  // value meant for it whichever of the two its C library would pick.
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& given : environment) {
      replaced = replaced || (given.size() > name.size() && given.compare(0, name.size(), name) == 0 &&
                              given[name.size()] == '=');
    }
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& given : environment) envp.push_back(const_cast<char*>(given.c_str()));
  envp.push_back(nullptr);

  // glibc's posix_spawn returns only after the child has executed file (or failed to: a missing file,
  // no execute permission, a bad working directory all come back as the result), which is the moment
  // the process exists.
  pid_t pid = 0;
  rc = posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
  if (rc != 0) {
    error = systemErrorText(rc);
    return false;
  }
  reapInBackground(pid);
  return true;
}

std::string findOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (!path || name.empty() || name.find('/') != std::string_view::npos) return {};
  std::string_view folders(path);
  // A PATH of a few thousand folders at most; each step takes one.
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate(folder);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

WindowsProgram windowsProgram(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return WindowsProgram::none;
  // The DOS header's "MZ", its pointer to the PE header at 0x3c, and the PE header's machine field.
  unsigned char head[512] = {};
  ssize_t n;
  do {
    n = ::pread(fd, head, sizeof head, 0);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n < 2 || head[0] != 'M' || head[1] != 'Z') return WindowsProgram::none;
  if (n < 0x40) return WindowsProgram::unknown;
  const std::uint32_t pe = head[0x3c] | head[0x3d] << 8 | head[0x3e] << 16 | std::uint32_t(head[0x3f]) << 24;
  if (pe > static_cast<std::uint32_t>(n) - 6 || std::memcmp(head + pe, "PE\0\0", 4) != 0) return WindowsProgram::unknown;
  const unsigned machine = head[pe + 4] | head[pe + 5] << 8;
  if (machine == 0x14c) return WindowsProgram::bits32;
  if (machine == 0x8664) return WindowsProgram::bits64;
  return WindowsProgram::unknown;
}

std::string wineFor(WindowsProgram kind) {
  if (kind == WindowsProgram::bits64) {
    std::string wine64 = findOnPath("wine64");
    constexpr const char* debianWine64 = "/usr/lib/wine/wine64";
    if (wine64.empty() && ::access(debianWine64, X_OK) == 0) wine64 = debianWine64;
    if (!wine64.empty()) return wine64;
  }
  return findOnPath("wine");
}
std::vector<std::string> splitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    pos = end;
  }
  return words;
}

}  // namespace platform
