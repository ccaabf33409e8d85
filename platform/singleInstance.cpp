#include "singleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtimeFolder.h"

namespace platform {

SingleInstance::SingleInstance(const std::string& name) {
  const RuntimeFolder folder = privateRuntimeFolder();
  if (!folder) {
    error_ = "Could not take the single-instance lock: " + folder.error;
    return;
  }
  path_ = folder.path + "/" + name + ".lock";
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    error_ = "Could not take the single-instance lock: " + path_ + ": " + std::strerror(errno);
    return;
  }
  int locked;
  do {
    locked = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    if (errno != EWOULDBLOCK) error_ = "Could not take the single-instance lock: " + path_ + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
  }
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
