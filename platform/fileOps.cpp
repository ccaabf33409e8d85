#include "fileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// The process's umask, read without changing it (umask() would race with other threads).
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  return 022;
}

bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Stands between the target's name and mkstemp's six characters in every temporary file we make.
constexpr std::string_view tempMarker = ".partial-";

// A rename is durable only once the folder holding both names has reached the disk. Some file systems
// refuse to sync a folder; the rename has happened all the same, so that is not a failure.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string systemErrorText(int err) {
  return std::strerror(err);
}

ReadResult readWholeFile(const std::string& path, std::size_t maxBytes) {
  ReadResult r;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::missing : ReadStatus::failed;
    r.error = systemErrorText(errno);
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.error = systemErrorText(errno);
    ::close(fd);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.status = ReadStatus::notRegular;
    r.error = "not a regular file";
    ::close(fd);
    return r;
  }
  if (static_cast<std::size_t>(st.st_size) > maxBytes) {
    r.status = ReadStatus::tooLarge;
    r.error = "file too large";
    ::close(fd);
    return r;
  }
  std::string bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The file may have grown since fstat; read on, but never past the cap.
      if (bytes.size() >= maxBytes) break;
      bytes.resize(std::min(maxBytes, bytes.size() + 4096));
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = systemErrorText(errno);
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  r.status = ReadStatus::ok;
  r.bytes = std::move(bytes);
  return r;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error, WriteFailure* why) {
  WriteFailure failure = WriteFailure::none;
  const auto fail = [&](WriteFailure f, int err) {
    failure = f;
    error = systemErrorText(err);
  };
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) {
    fail(WriteFailure::notReplaced, EISDIR);
  } else {
    const std::string folder = folderOf(path);
    std::string tmp = folder + "/." + baseOf(path) + std::string(tempMarker) + "XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
      fail(WriteFailure::notWritten, errno);
    } else {
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      const mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~currentUmask());
      bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
      int err = errno;
      if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
      }
      if (!ok) {
        fail(WriteFailure::notWritten, err);
      } else if (::rename(tmp.c_str(), path.c_str()) != 0) {
        fail(WriteFailure::notReplaced, errno);
      } else {
        syncFolder(folder);
      }
      if (failure != WriteFailure::none) ::unlink(tmp.c_str());
    }
  }
  if (why) *why = failure;
  return failure == WriteFailure::none;
}

bool copyFileAtomically(const std::string& from, const std::string& to, std::string& error, WriteFailure* why) {
  // A copy has no size cap: the settings file is ours and small, and refusing to copy a large one would
  // lose it from the profile.
  ReadResult src = readWholeFile(from, static_cast<std::size_t>(-1) / 2);
  if (src.status != ReadStatus::ok) {
    error = src.error;
    if (why) *why = WriteFailure::notWritten;
    return false;
  }
  return writeFileAtomically(to, src.bytes, error, why);
}

bool isInterruptedWriteName(std::string_view name) {
  // "." + at least one character of the target's name + the marker + the six characters mkstemp chose.
  constexpr size_t unique = 6;
  if (name.size() < 2 + tempMarker.size() + unique || name.front() != '.') return false;
  const std::string_view tail = name.substr(name.size() - unique);
  const std::string_view marker = name.substr(name.size() - unique - tempMarker.size(), tempMarker.size());
  return marker == tempMarker &&
         std::all_of(tail.begin(), tail.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

int removeInterruptedWrites(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(dir)) {
    if (!isInterruptedWriteName(e->d_name)) continue;
    const std::string file = folder + "/" + e->d_name;
    // lstat: a link of that name points somewhere else, and what it points to is not ours to remove.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    if (::unlink(file.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  if (removed > 0) syncFolder(folder);
  return removed;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool removeFile(const std::string& path, std::string& error) {
  if (::unlink(path.c_str()) != 0) {
    error = systemErrorText(errno);
    return false;
  }
  return true;
}

}  // namespace platform
