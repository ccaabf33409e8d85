#include "multiplayer/lobbyThreadPool.h"

#include <QThread>
#include <chrono>
#include <utility>

namespace lobby {

ConnectionThreads::ConnectionThreads(Serve serve, int spareMs) : serve_(std::move(serve)), spareMs_(spareMs) {}

ConnectionThreads::~ConnectionThreads() {
  stop();
}

void ConnectionThreads::Worker::join() {
  thread->wait();
  done.load(std::memory_order_acquire);
  delete thread;
  thread = nullptr;
}

void ConnectionThreads::hand(int fd) {
  bool startThread = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(fd);
    startThread = queued_.size() > static_cast<size_t>(spare_);
  }
  if (!startThread) {
    wake_.notify_one();
    return;
  }
  // Every thread is serving.
  auto worker = std::make_unique<Worker>();
  std::atomic<bool>* done = &worker->done;
  worker->thread = QThread::create([this, done] {
    run();
    done->store(true, std::memory_order_release);
  });
  worker->thread->start();
  threads_.push_back(std::move(worker));
}

void ConnectionThreads::reap() {
  std::erase_if(threads_, [](const std::unique_ptr<Worker>& w) {
    if (!w->done.load(std::memory_order_acquire)) return false;
    w->join();
    return true;
  });
}

std::vector<int> ConnectionThreads::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& w : threads_) w->join();
  threads_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> unserved(queued_.begin(), queued_.end());
  queued_.clear();
  spare_ = 0;
  stopping_ = false;
  return unserved;
}

void ConnectionThreads::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!queued_.empty() && !stopping_) {
      const int fd = queued_.front();
      queued_.pop_front();
      lock.unlock();
      serve_(fd, stopping_);
      lock.lock();
      continue;
    }
    if (stopping_) return;
    ++spare_;
    const bool woken = wake_.wait_for(lock, std::chrono::milliseconds(spareMs_),
                                      [this] { return stopping_ || !queued_.empty(); });
    --spare_;
    if (!woken) return;
  }
}

}  // namespace lobby
