#include "errorMessages.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// Held while the log is read and replaced or appended to, so that another copy of the program (a second
// start on its way out) cannot replace it meanwhile with a copy lacking our entry, nor append between
// our write and the cut that takes back a part of an entry.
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
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Adds the entry at the log's end in place, where only the entry's own bytes need room. The room is
// taken first, beyond the end where no reader looks, so that a full disk fails before a byte of the
// entry shows; where the file system cannot reserve, a write that comes up short is cut back to the
// old end, so no first part of an entry stays behind. What this cannot promise, as a replacement can,
// is that a reader at the very moment of the write, or a kill in the middle of it, never meets part of
// the entry.
bool appendInPlace(const std::string& path, const std::string& entry, int folderFd, std::string& error) {
  // Non-blocking, so that a FIFO put in the log's place cannot hang a connection thread; a regular file
  // ignores it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = platform::systemErrorText(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = platform::systemErrorText(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return false;
  }
  const off_t oldEnd = st.st_size;
  // Cutting to the old length also gives back blocks reserved beyond it.
  const auto cutBack = [&](int err) {
    error = platform::systemErrorText(err);
    while (::ftruncate(fd, oldEnd) != 0 && errno == EINTR) {
    }
    ::close(fd);
    return false;
  };
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, oldEnd, static_cast<off_t>(entry.size())) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    return cutBack(errno);
  }
  // One write of the whole entry. The system may take only part of it (a file-size limit, a disk that
  // fills after all); the next write then either finishes the entry or says why it cannot.
  std::size_t written = 0;
  while (written < entry.size()) {
    const ssize_t n = ::write(fd, entry.data() + written, entry.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return cutBack(n < 0 ? errno : EIO);
    written += static_cast<std::size_t>(n);
  }
  // As durable as a replacement: on the disk before we report it written.
  if (::fdatasync(fd) != 0) return cutBack(errno);
  if (oldEnd == 0 && folderFd >= 0) ::fsync(folderFd);  // the log may be new: its name too
  ::close(fd);
  return true;
}

// An entry is added by replacing the log with a copy that ends in it: a reader (a support reader, an
// editor, the next start after a crash) sees every entry whole or not at all, never the first part of
// one, which an append cannot promise while it is being written or when the program is killed in the
// middle. The copy needs room for the whole log once more, though: on a nearly full disk it cannot be
// made while the entry alone would still fit, and then the entry is appended in place, as it is to a
// log too large to copy. An entry that a reader might meet half-written at that instant is better than
// one that is lost.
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
      return appendInPlace(path, entry, lock.fd(), error);
    case platform::ReadStatus::notRegular:
      error = "not a regular file";
      return false;
    case platform::ReadStatus::failed:
      error = r.error;
      return false;
  }
  r.bytes += entry;
  platform::WriteFailure why = platform::WriteFailure::none;
  if (platform::writeFileAtomically(path, r.bytes, error, &why)) return true;
  if (why != platform::WriteFailure::notWritten) return false;
  return appendInPlace(path, entry, lock.fd(), error);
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
