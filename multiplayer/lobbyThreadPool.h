#pragma once
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// The command server's connection threads, which take their connections in themselves. Every spare
// thread waits for the next connection at once, and the one the system wakes for it takes it in and
// serves it at once: a message costs that single wake-up before it is read, and no thread has to wake
// another. When the last spare thread takes a connection, another is started to wait for the next, so
// never more threads than connections being served, plus one. A spare thread that is not woken within
// a while ends (but the last one), as starting a thread costs more than a message and a lobby's lines
// come in bursts.
namespace lobby {

// How long a connection thread that has served its connection waits for the next one before it ends.
inline constexpr int kSpareThreadMs = 5000;

class ConnectionThreads {
 public:
  // What serves one connection taken in, on the thread that took it.
  using Serve = std::function<void()>;
  struct Taken {
    enum class Kind { connection, timedOut, stopping } kind;
    Serve serve;  // for a connection
  };
  // Runs on every spare thread at once: waits up to `timeoutMs` for the next connection and takes it
  // in, or tells that the time is up or that the threads are to stop.
  using Take = std::function<Taken(int timeoutMs)>;

  explicit ConnectionThreads(Take take, int spareMs = kSpareThreadMs);
  ~ConnectionThreads();
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  // start and stop are called on one thread, the owner's.

  // Starts the first spare thread. False when no thread can be started.
  bool start();
  // Waits for every thread to end and joins them. The owner has first made every wait of `take` end
  // with `stopping`, and its connections end soon (the threads cannot see into either). The threads
  // may be started again afterwards.
  void stop();

 private:
  void run(std::list<std::thread>::iterator self);
  // With the lock held.
  bool startThread();
  void ended(std::list<std::thread>::iterator self, std::unique_lock<std::mutex>& lock);

  const Take take_;
  const int spareMs_;
  std::mutex mutex_;
  std::condition_variable allGone_;  // the last thread has ended, while stopping
  std::list<std::thread> threads_;   // running
  // The last thread that ended by itself, joined by the next one that ends (so at most one is left
  // unjoined while the server runs), or by stop().
  std::list<std::thread> ended_;
  int spare_ = 0;  // threads waiting for a connection, or about to
  bool stopping_ = false;
};

}  // namespace lobby
