#include "multiplayer/lobbyThreadPool.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace lobby {

ConnectionThreads::ConnectionThreads(Lead lead, int spareMs) : lead_(std::move(lead)), spareMs_(spareMs) {}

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
  return true;
}

void ConnectionThreads::stop() {
  std::list<std::thread> last;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    allGone_.wait(lock, [this] { return threads_.empty(); });
    last.swap(ended_);
    stopping_ = false;
  }
  // Each of these has joined the one that ended before it.
  for (std::thread& t : last) t.join();
}

void ConnectionThreads::run(std::list<std::thread>::iterator self) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (leading_) {
      ++spare_;
      // Timed out but called on all the same (the lead is free when it looks again): it leads.
      const bool called = wake_.wait_for(lock, std::chrono::milliseconds(spareMs_),
                                         [this] { return stopping_ || !leading_; });
      --spare_;
      if (!called) break;
      continue;
    }
    leading_ = true;
    lock.unlock();
    Serve serve = lead_();
    lock.lock();
    leading_ = false;
    if (!serve) break;
    // The next connection must find a thread waiting for it while this one is served. When no thread
    // can be started, the next one whose connection ends leads.
    const bool callSpare = spare_ > 0;
    if (!callSpare && !stopping_) (void)startThread();
    lock.unlock();
    if (callSpare) wake_.notify_one();
    serve();
    serve = nullptr;
    lock.lock();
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
