#pragma once
#include <string>

// Keeps a second copy of the menu from running for the same user. The guard is an exclusive lock on a
// file named after the guard's name; the kernel drops the lock when the process ends, so a crashed copy
// never blocks the next start.
namespace platform {

class SingleInstance {
 public:
  explicit SingleInstance(const std::string& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // False when another process holds the guard.
  bool acquired() const { return fd_ >= 0; }
  const std::string& lockPath() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace platform
