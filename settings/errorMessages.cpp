#include "errorMessages.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/localTime.h"
#include "platform/fileOps.h"
#include "platform/programFolder.h"

namespace settings {
namespace {

constexpr std::string_view rule = "//---------------------------------------------------------------------";

std::mutex logLock;

// Held while the log is read and replaced, so that another copy of the program (a second start on its
// way out) cannot replace it meanwhile with a copy lacking our entry.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

bool appendAll(const std::string& path, const std::string& entry, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = platform::systemErrorText(errno);
    return false;
  }
  const char* p = entry.data();
  size_t left = entry.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = platform::systemErrorText(errno);
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && ok) {
    error = platform::systemErrorText(errno);
    ok = false;
  }
  return ok;
}

// An entry is added by replacing the log with a copy that ends in it: a reader (a support reader, an
// editor, the next start after a crash) sees every entry whole or not at all, never the first part of
// one, which a plain append cannot promise while it is being written or when the program is killed
// in the middle. A log too large to copy is appended to.
bool addEntry(const std::string& path, const std::string& entry, std::string& error) {
  const FolderLock lock(platform::programFolder());
  platform::ReadResult r = platform::readWholeFile(path);
  switch (r.status) {
    case platform::ReadStatus::ok:
      break;
    case platform::ReadStatus::missing:
      r.bytes.clear();
      break;
    case platform::ReadStatus::tooLarge:
      return appendAll(path, entry, error);
    case platform::ReadStatus::notRegular:
      error = "not a regular file";
      return false;
    case platform::ReadStatus::failed:
      error = r.error;
      return false;
  }
  r.bytes += entry;
  return platform::writeFileAtomically(path, r.bytes, error);
}

}  // namespace

std::string formatLogEntry(std::string_view message, std::string_view when) {
  std::string e;
  e.reserve(message.size() + 2 * rule.size() + when.size() + 24);
  e.append(rule).append("\r\n");
  e.append("// from: ").append(when).append("\r\n");
  e.append(rule).append("\r\n");
  e.append(message).append("\r\n");
  e.append("\r\n\r\n");
  return e;
}

bool errorLog(std::string_view message) {
  const std::string path = platform::programPath("menuError.log");
  std::lock_guard lock(logLock);
  const std::string entry = formatLogEntry(message, platform::shortDateLongTimeNow());
  std::string error;
  if (addEntry(path, entry, error)) return true;
  // The entry must not vanish silently: a support reader still finds it in the terminal's output.
  std::fprintf(stderr, "menu: cannot write %s (%s); the entry was:\n%s", path.c_str(), error.c_str(),
               entry.c_str());
  return false;
}

}  // namespace settings
