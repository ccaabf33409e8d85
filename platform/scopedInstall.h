#pragma once

// Our platform services are installable: a global accessor gives the real one until a test installs a
// fake. This installs one for the lifetime of a scope and puts the earlier one back.
namespace platform {

template <class Service, Service* (*install)(Service*)>
class ScopedInstall {
 public:
  explicit ScopedInstall(Service& s) : previous_(install(&s)) {}
  ~ScopedInstall() { install(previous_); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;

 private:
  Service* previous_;
};

}  // namespace platform
