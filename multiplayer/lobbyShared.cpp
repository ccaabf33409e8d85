/*
 * Carries what handled lines ask of the window from the connection threads to the UI thread. A
 * line handler runs the message code on the guarded state, keeps the state it returns and pushes
 * the effects; the pump's timer later drains them into one callback. The queue's lock is taken
 * inside the state's lock, and effects are applied with the queue unlocked.
 */
#include "multiplayer/lobbyShared.h"

#include <utility>

#include "multiplayer/lobbyOutbox.h"

namespace lobby {

void EffectQueue::push(std::vector<UiEffect> effects) {
  if (effects.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (UiEffect& e : effects) queue_.push_back(std::move(e));
}

std::vector<UiEffect> EffectQueue::takeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<UiEffect> out;
  out.swap(queue_);
  return out;
}

bool EffectQueue::drain(const std::function<void(const UiEffect&)>& apply) {
  // Setting the flag and reading its old value is one step, so of two drains starting together
  // just one goes on.
  if (draining_.exchange(true)) return false;
  // Effects queued while these are applied wait for the next drain, behind these.
  const std::vector<UiEffect> effects = takeAll();
  for (const UiEffect& e : effects) apply(e);
  draining_ = false;
  return true;
}

EffectPump::EffectPump(EffectQueue& queue, std::function<void(const UiEffect&)> apply, QObject* parent)
    : QObject(parent), queue_(queue), apply_(std::move(apply)) {
  timer_.setInterval(kUiTickMs);
  connect(&timer_, &QTimer::timeout, this, &EffectPump::drainNow);
}

LineHandler lobbyLineHandler(Guarded<LobbyState>& lobby, EffectQueue& effects, HostContext host, Endpoint ep,
                             Outbox& outbox) {
  // The lobby, the queue and the outbox are held by reference and must outlive the handler; it
  // owns its host and ep.
  return [&lobby, &effects, &outbox, host = std::move(host), ep](const std::string& sender, const std::string& line) {
    lobby.with([&](LobbyState& state) {
      Reaction r = handleLobbyLine(state, host, sender, line);
      state = std::move(r.state);
      // Queued under the lobby's lock, so the queues' order is the order the state went through.
      effects.push(std::move(r.ui));
      outbox.post(ep, r.send);
    });
  };
}

LineHandler joinerLineHandler(Guarded<JoinerState>& joiner, EffectQueue& effects) {
  return [&joiner, &effects](const std::string& sender, const std::string& line) {
    joiner.with([&](JoinerState& state) {
      JoinerReaction r = handleJoinerLine(state, sender, line);
      state = std::move(r.state);
      effects.push(std::move(r.ui));
    });
  };
}

}  // namespace lobby
