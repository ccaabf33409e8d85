#include "processNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {
namespace {

bool allDigits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
  }
  return true;
}

std::string lowerBaseName(std::string path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut != std::string::npos) path.erase(0, cut + 1);
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return path;
}

std::string readLink(const std::string& path) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n <= 0) return {};
  target.resize(static_cast<std::size_t>(n));
  // A program file replaced or removed while it runs still names the running process.
  constexpr std::string_view deleted = " (deleted)";
  if (target.size() > deleted.size() && target.ends_with(deleted)) target.resize(target.size() - deleted.size());
  return target;
}

// The first arguments of a command line: cmdline holds the arguments separated by NUL bytes. Only the
// first few are needed, so reading stops after a bounded amount.
std::vector<std::string> firstArguments(const std::string& path, std::size_t count) {
  std::vector<std::string> args;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return args;
  std::string text;
  char buffer[1024];
  while (text.size() < 16384 && static_cast<std::size_t>(std::count(text.begin(), text.end(), '\0')) < count) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::size_t at = 0;
  while (args.size() < count && at < text.size()) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    args.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return args;
}

// Wine's own programs, as a Windows program started through Wine shows first until Wine has named the
// process after the Windows program: the loader, and the preloader it may hand over to.
bool isWineLoader(std::string_view name) {
  for (std::string_view loader :
       {"wine", "wine64", "wine32", "wine-preloader", "wine64-preloader", "wine32on64-preloader"}) {
    if (name == loader) return true;
  }
  return false;
}

// The real user id from a status file. Not the owner of the process's folder: that is the effective
// user, and root for a process that made itself non-dumpable, while the real user is the one who
// started it. The Uid line comes early, so a bounded read finds it; the name line before it cannot
// forge one, as the kernel escapes a line break in a process's name.
std::optional<uid_t> realUser(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text = "\n";  // so that a first line is found like any other
  char buffer[1024];
  while (text.size() < 4096) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  constexpr std::string_view key = "\nUid:";
  std::size_t at = text.find(key);
  if (at == std::string::npos) return std::nullopt;
  // Real, effective, saved and file-system ids follow, separated by tabs; the real one comes first.
  at += key.size();
  while (at < text.size() && (text[at] == '\t' || text[at] == ' ')) ++at;
  const char* first = text.data() + at;
  const char* end = text.data() + text.size();
  uid_t uid = 0;
  const auto [next, ec] = std::from_chars(first, end, uid);
  if (ec != std::errc() || next == first || (next != end && *next != '\t' && *next != '\n')) return std::nullopt;
  return uid;
}

}  // namespace

std::vector<std::string> processNames(const std::string& procRoot, uid_t owner) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(procRoot.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (!allDigits(entry->d_name)) continue;
    const std::string base = procRoot + "/" + entry->d_name + "/";
    if (realUser(base + "status") != owner) continue;
    // Either source may be unreadable on its own: the exe link of a process that made itself
    // non-dumpable, or the command line of a kernel thread (empty). Each one that can be read counts.
    const std::string exe = readLink(base + "exe");
    const std::string exeName = exe.empty() ? std::string() : lowerBaseName(exe);
    if (!exeName.empty()) names.push_back(exeName);
    const std::vector<std::string> args = firstArguments(base + "cmdline", 3);
    if (!args.empty() && !args[0].empty()) {
      std::string name = lowerBaseName(args[0]);
      // A Windows program just started through Wine is named by the argument after Wine's own.
      if (isWineLoader(name)) {
        for (std::size_t i = 1; i < args.size(); ++i) {
          const std::string next = lowerBaseName(args[i]);
          if (isWineLoader(next)) continue;
          if (!next.empty()) names.push_back(next);
          break;
        }
      }
      if (!name.empty() && name != exeName) names.push_back(std::move(name));
    }
  }
  ::closedir(dir);
  return names;
}

}  // namespace platform
