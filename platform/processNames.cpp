#include "processNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

// The first argument of a command line: cmdline holds the arguments separated by NUL bytes. Only the
// first one is needed, so reading stops after a bounded amount.
std::string firstArgument(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string first;
  char buffer[1024];
  while (first.size() < 8192) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const char* end = std::find(buffer, buffer + n, '\0');
    first.append(buffer, static_cast<std::size_t>(end - buffer));
    if (end != buffer + n) break;
  }
  ::close(fd);
  return first;
}

}  // namespace

std::vector<std::string> processNames(const std::string& procRoot) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(procRoot.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (!allDigits(entry->d_name)) continue;
    const std::string base = procRoot + "/" + entry->d_name + "/";
    // Either source may be unreadable on its own: the exe link of another user's process, or the
    // command line of a kernel thread (empty). Each one that can be read counts.
    const std::string exe = readLink(base + "exe");
    if (!exe.empty()) names.push_back(lowerBaseName(exe));
    const std::string arg0 = firstArgument(base + "cmdline");
    if (!arg0.empty()) {
      std::string name = lowerBaseName(arg0);
      if (!name.empty() && (exe.empty() || name != names.back())) names.push_back(std::move(name));
    }
  }
  ::closedir(dir);
  return names;
}

}  // namespace platform
