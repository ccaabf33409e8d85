#pragma once
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "multiplayer/lobbyAddress.h"
#include "multiplayer/lobbyHandlers.h"
#include "multiplayer/lobbyServer.h"

// One lobby's shared state: the connection threads run the pure message code under the lobby's lock
// and hand what the window must do to the UI thread through one ordered queue.
namespace lobby {

inline constexpr int kUiTickMs = 15;

// A value reached from several threads, always under its lock. Each use holds the lock for one short
// function; never send or wait inside it.
template <class T>
class Guarded {
 public:
  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(value_);
  }
  T snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

// The effects of every line, of every connection, in the order the lines were handled. Connection
// threads append, the UI thread drains. One queue for every kind of effect: a slot filled, then a
// chat line about it, must never be shown the other way round.
class EffectQueue {
 public:
  void push(std::vector<UiEffect> effects);
  std::vector<UiEffect> takeAll();
  // Applies every queued effect in order. A drain started while one is running (the handler sent a
  // message and the UI thread's local event loop ticked again) does nothing, so an older effect is
  // never overtaken by a newer one. False when it did nothing for that reason.
  bool drain(const std::function<void(const UiEffect&)>& apply);

 private:
  std::mutex mutex_;
  std::vector<UiEffect> queue_;
  std::atomic<bool> draining_{false};
};

// Drains a queue on the UI thread's timer (every kUiTickMs).
class EffectPump : public QObject {
  Q_OBJECT
 public:
  EffectPump(EffectQueue& queue, std::function<void(const UiEffect&)> apply, QObject* parent = nullptr);
  void start() { timer_.start(); }
  void stop() { timer_.stop(); }
  void drainNow() { queue_.drain(apply_); }

 private:
  EffectQueue& queue_;
  std::function<void(const UiEffect&)> apply_;
  QTimer timer_;
};

class Outbox;

// The lobby window's line handler: under the lobby's lock, the line is handled, the new state kept,
// its effects queued and its answers posted to the outbox, so the queues hold them in the order the
// state went through them; the outbox sends them, and a peer that is slow to reach never holds up the
// connection being served, the other connections or the UI thread.
LineHandler lobbyLineHandler(Guarded<LobbyState>& lobby, EffectQueue& effects, HostContext host, Endpoint ep,
                             Outbox& outbox);
// The session list's: the joiner's state and effects the same way (a joiner sends no answers).
LineHandler joinerLineHandler(Guarded<JoinerState>& joiner, EffectQueue& effects);

}  // namespace lobby
