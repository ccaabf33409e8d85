#include "multiplayer/lobbyThreadPool.h"

#include <system_error>
#include <utility>

namespace lobby {

ConnectionThreads::ConnectionThreads(Take take, int spareMs) : take_(std::move(take)), spareMs_(spareMs) {}

ConnectionThreads::~ConnectionThreads() {
  stop();
}

bool ConnectionThreads::start() {
  std::lock_guard<std::mutex> lock(mutex_);
  return startThread();
}

bool ConnectionThreads::startThread() {
  threads_.emplace_back();
  const auto self = std::prev(threads_.end());
  try {
    // The thread reaches its entry only under the lock, which is ours until the entry holds it.
    *self = std::thread([this, self] { run(self); });
  } catch (const std::system_error&) {
    threads_.erase(self);
    return false;
  }
  ++spare_;
  return true;
}

void ConnectionThreads::stop() {
  std::list<std::thread> last;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    allGone_.wait(lock, [this] { return threads_.empty(); });
    last.swap(ended_);
    spare_ = 0;
    stopping_ = false;
  }
  // Each of these has joined the one that ended before it.
  for (std::thread& t : last) t.join();
}

// Counted in spare_ from its start, and again each time it has served a connection, until it takes
// the next one or ends.
void ConnectionThreads::run(std::list<std::thread>::iterator self) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    Taken taken = take_(spareMs_);
    lock.lock();
    if (taken.kind == Taken::Kind::connection) {
      // The next one must find a thread waiting while this one is served. When none can be started,
      // this one waits again once its connection has ended. A connection taken in as the threads are
      // told to stop is still served: it ends at once, and so lets its place go.
      if (--spare_ == 0 && !stopping_) (void)startThread();
      lock.unlock();
      taken.serve();
      taken.serve = nullptr;
      lock.lock();
      ++spare_;
      continue;
    }
    if (taken.kind == Taken::Kind::stopping || stopping_) {
      --spare_;
      break;
    }
    // The time is up. The last spare thread stays: the next connection must find one waiting.
    if (spare_ > 1) {
      --spare_;
      break;
    }
  }
  ended(self, lock);
}

void ConnectionThreads::ended(std::list<std::thread>::iterator self, std::unique_lock<std::mutex>& lock) {
  std::list<std::thread> previous;
  previous.swap(ended_);
  ended_.splice(ended_.end(), threads_, self);
  if (stopping_ && threads_.empty()) allGone_.notify_all();
  lock.unlock();
  for (std::thread& t : previous) t.join();
}

}  // namespace lobby
