#pragma once
// What the LAN benchmarks share: peers on loopback addresses of their own, each with its command
// server on a thread of its own, and the figures.
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "menuVersion.h"
#include "multiplayer/lobbyHandlers.h"
#include "multiplayer/lobbyOutbox.h"
#include "multiplayer/lobbyTransport.h"

namespace lanbench {

using namespace lobby;
using Clock = std::chrono::steady_clock;

inline const std::string kHost = "127.0.0.9";
inline constexpr int kClients = 7;

inline std::string clientAddress(int i) {
  return "127.0.0." + std::to_string(2 + i);
}

inline double micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

struct Stats {
  double median = 0, p90 = 0;
};
inline Stats stats(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 9 / 10)]};
}

inline int freePort(const std::string& address) {
  QTcpServer probe;
  probe.listen(QHostAddress(QString::fromStdString(address)), 0);
  return probe.serverPort();
}

// Waits, bounded, until `done`; false on time-out.
template <class F>
inline bool spinUntil(F done, int ms = 3000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// ---- Our peers ----

// A peer's command server started on a thread of its own with an event loop, as each machine's UI
// thread starts its own lobby's. The handler is the lobby's own, counted and time-stamped after it ran.
class Peer {
 public:
  Peer(LobbyState state, const Endpoint& ep) : ep_(ep) {
    lobby.set(std::move(state));
    thread_.start();
    context_.moveToThread(&thread_);
    QMetaObject::invokeMethod(&context_, [this] {
      LineHandler inner = lobbyLineHandler(lobby, effects, HostContext{menuVersion, [] { return false; }}, ep_, outbox_);
      server_ = std::make_unique<CommandServer>([this, inner](const std::string& sender, const std::string& line) {
        inner(sender, line);
        const Clock::time_point now = Clock::now();
        {
          std::lock_guard<std::mutex> lock(seenMutex_);
          if (seen_.size() < 100000) seen_.emplace_back(line, now);
        }
        ++lines;
        lastLine = now.time_since_epoch().count();
      });
      std::string error;
      if (!server_->start(ep_, &error)) {
        std::fprintf(stderr, "cannot listen on %s:%d: %s\n", ep_.localAddress.c_str(), ep_.port, error.c_str());
        std::exit(1);
      }
    }, Qt::BlockingQueuedConnection);
  }
  ~Peer() {
    QMetaObject::invokeMethod(&context_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  // Every line handled, with the moment its handling ended.
  std::vector<std::pair<std::string, Clock::time_point>> seen() {
    std::lock_guard<std::mutex> lock(seenMutex_);
    return seen_;
  }
  void forget() {
    std::lock_guard<std::mutex> lock(seenMutex_);
    seen_.clear();
  }
  Guarded<LobbyState> lobby;
  EffectQueue effects;
  std::atomic<long> lines{0};
  std::atomic<Clock::rep> lastLine{0};

 private:
  std::mutex seenMutex_;
  std::vector<std::pair<std::string, Clock::time_point>> seen_;
  Endpoint ep_;
  Outbox outbox_;
  QThread thread_;
  QObject context_;
  std::unique_ptr<CommandServer> server_;
};

inline LobbyState hostAlone() {
  LobbyState s;
  s.isHost = true;
  s.ownId = 1;
  s.ownIp = s.hostIp = kHost;
  s.sessionName = "office";
  s.ownName = "hoster";
  s.sessionState = SessionState::open;
  setPlayer(s.rows[0], TInsertFormat{0, "hoster", 1, 2, 10, 20, 30, kHost});
  return s;
}

inline Clock::time_point stampTime(Clock::rep r) {
  return Clock::time_point(Clock::duration(r));
}

inline void printRow(const char* what, double ours, double base, const char* unit, const char* aim) {
  std::printf("%-34s %12.1f %12.1f %8.2fx   %s  (%s)\n", what, ours, base, base > 0 ? ours / base : 0.0, aim, unit);
}

}  // namespace lanbench
