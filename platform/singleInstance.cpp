#include "singleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

std::string lockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return runtime;
  return "/tmp";
}

}  // namespace

SingleInstance::SingleInstance(const std::string& name) {
  // The runtime folder is the user's own; in the shared /tmp the user id keeps two users apart.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool shared = !(runtime && *runtime);
  path_ = lockFolder() + "/" + name + (shared ? "-" + std::to_string(::getuid()) : "") + ".lock";
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
