#pragma once
#include <string>

// Keeps a second copy of the menu from running for the same user. The guard is an exclusive lock on a
// file named after the guard's name in the user's private runtime folder, where no other user can make
// or hold it first; the kernel drops the lock when the process ends, so a crashed copy never blocks the
// next start.
namespace platform {

class SingleInstance {
 public:
  explicit SingleInstance(const std::string& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // False when another process holds the guard, or when it could not be checked at all (error()).
  bool acquired() const { return fd_ >= 0; }
  // Why the guard could not be checked (no private runtime folder, the lock file cannot be opened);
  // empty when it was acquired or is held by another copy.
  const std::string& error() const { return error_; }
  const std::string& lockPath() const { return path_; }

 private:
  std::string path_;
  std::string error_;
  int fd_ = -1;
};

}  // namespace platform
