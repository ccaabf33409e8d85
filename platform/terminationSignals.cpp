#include "terminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace platform {
namespace {

// The handler may only do what is safe inside a signal: it bumps a counter and writes one byte to a
// pipe, and the pipe's read end wakes the event loop, where the real work happens.
int wakePipe[2] = {-1, -1};
std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::function<void()> cleanupToRun;
bool cleanupDone = false;
QSocketNotifier* notifier = nullptr;

void onSignal(int sig) {
  if (pending.fetch_add(1) > 0) {
    // The event loop has not come round to the first one: do not wait for it a second time.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void handleWake() {
  char buffer[64];
  while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
  if (!cleanupDone) {
    cleanupDone = true;
    if (cleanupToRun) cleanupToRun();
  }
  pending.store(0);
  QCoreApplication::quit();
}

}  // namespace

void runOnTermination(std::function<void()> cleanup) {
  cleanupToRun = std::move(cleanup);
  cleanupDone = false;
  if (notifier) return;

  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { handleWake(); });

  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace platform
