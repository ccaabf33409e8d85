#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

// The command server's connection threads. Each serves one connection at a time; a thread that has
// served one waits a while for the next before it ends, as starting a thread costs more than a message
// and a lobby's lines come in bursts. Accepted descriptors wait in a queue for a spare thread, or start
// a new one when there is none: never more threads than connections held.
namespace lobby {

// How long a connection thread that has served its connection waits for the next one before it ends.
inline constexpr int kSpareThreadMs = 5000;

class ConnectionThreads {
 public:
  // Runs on a connection thread, once for each descriptor handed in; `stopping` is set when the
  // threads are told to stop, and a connection being served then should end soon.
  using Serve = std::function<void(int fd, const std::atomic<bool>& stopping)>;

  explicit ConnectionThreads(Serve serve, int spareMs = kSpareThreadMs);
  ~ConnectionThreads();
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  // The calls below are made on one thread, the owner's (the listening thread).

  // A descriptor to serve, on a spare thread or on a new one.
  void hand(int fd);
  // Joins the threads that have ended by themselves.
  void reap();
  // Tells every thread to stop, waits for them, and gives back the descriptors that were still waiting
  // for a thread, unserved, for the caller to close. The threads may be used again afterwards.
  std::vector<int> stop();

 private:
  // A connection thread, and whether it is through. Qt tells that through a lock of its own that the
  // thread checker cannot see; our flag, set last on the thread, tells it visibly.
  struct Worker {
    QThread* thread = nullptr;
    std::atomic<bool> done{false};
    void join();
  };

  void run();

  const Serve serve_;
  const int spareMs_;
  std::vector<std::unique_ptr<Worker>> threads_;  // only touched on the owner's thread
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<int> queued_;  // handed in, waiting for a thread
  int spare_ = 0;           // threads waiting for a connection
  std::atomic<bool> stopping_{false};
};

}  // namespace lobby
