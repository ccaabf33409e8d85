#pragma once
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// The command server's connection threads, which take their connections in themselves: one spare
// thread leads, waiting for the next connection; once it has taken one in it hands the lead to another
// spare thread (or starts one when none is spare) and serves that connection itself at once, so a
// message costs a single wake-up before it is read. A thread whose connection has ended leads, or
// waits as a spare one; a spare thread that is not called on to lead within a while ends, as starting
// a thread costs more than a message and a lobby's lines come in bursts. Never more threads than
// connections being served, plus the one that leads.
namespace lobby {

// How long a connection thread that has served its connection waits to lead before it ends.
inline constexpr int kSpareThreadMs = 5000;

class ConnectionThreads {
 public:
  // What serves one connection taken in, on the thread that took it.
  using Serve = std::function<void()>;
  // Runs on the leading thread: waits for the next connection and takes it in. Nothing when the
  // threads are to stop.
  using Lead = std::function<Serve()>;

  explicit ConnectionThreads(Lead lead, int spareMs = kSpareThreadMs);
  ~ConnectionThreads();
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  // start and stop are called on one thread, the owner's.

  // Starts the thread that leads first. False when no thread can be started.
  bool start();
  // Waits for every thread to end and joins them. The owner has first made its lead give nothing and
  // its connections end soon (the threads cannot see into the wait of either). The threads may be
  // started again afterwards.
  void stop();

 private:
  void run(std::list<std::thread>::iterator self);
  // With the lock held.
  bool startThread();
  void ended(std::list<std::thread>::iterator self, std::unique_lock<std::mutex>& lock);

  const Lead lead_;
  const int spareMs_;
  std::mutex mutex_;
  std::condition_variable wake_;     // a spare thread is called on to lead, or to stop
  std::condition_variable allGone_;  // the last thread has ended, while stopping
  std::list<std::thread> threads_;   // running
  // The last thread that ended by itself, joined by the next one that ends (so at most one is left
  // unjoined while the server runs), or by stop().
  std::list<std::thread> ended_;
  bool leading_ = false;  // a thread is waiting for the next connection
  int spare_ = 0;         // threads waiting to lead
  bool stopping_ = false;
};

}  // namespace lobby
