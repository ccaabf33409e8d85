#include "multiplayer/lobbyOutbox.h"

#include <algorithm>

#include "multiplayer/lobbyProtocol.h"

namespace lobby {

namespace {

constexpr int kEndFlushMs = 1000;

// A message we give up before it was tried is logged as a send that failed, under the code its mode
// has for a failed write (every mode has one).
void logDropped(const SendCodes& codes, const char* why) {
  logSendFailure(SendFailure{SendStep::write, why}, codes);
}

}  // namespace

Outbox::Outbox(OutboxBounds bounds) : bounds_(bounds) {}

Outbox::~Outbox() {
  // Live peers get what is left within milliseconds; one that has gone is not waited for long.
  flush(kEndFlushMs);
  std::map<Key, std::unique_ptr<Queue>> queues;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (auto& [key, q] : queues_) q->wake.notify_all();
    queues.swap(queues_);
  }
  // A thread in the middle of a connection ends with it, within the endpoint's time-outs.
  for (auto& [key, q] : queues) {
    if (q->thread.joinable()) q->thread.join();
  }
}

void Outbox::post(const Endpoint& ep, std::string_view address, std::string bytes, const SendCodes& codes) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopping_) return;
  reapEnded();
  Key key{ep.localAddress, std::string(address), ep.port};
  auto it = queues_.find(key);
  if (it == queues_.end()) {
    if (queues_.size() >= bounds_.maxPeers) {
      lock.unlock();
      logDropped(codes, "Too many peers are waiting for lines");
      return;
    }
    auto q = std::make_unique<Queue>();
    q->ep = ep;
    q->address = std::string(address);
    Queue* raw = q.get();
    it = queues_.emplace(std::move(key), std::move(q)).first;
    raw->thread = std::thread([this, raw] { work(*raw); });
  }
  Queue& q = *it->second;
  if (q.bytes + bytes.size() > bounds_.maxBytesPerPeer) {
    lock.unlock();
    logDropped(codes, "Too many lines are waiting for this peer");
    return;
  }
  q.bytes += bytes.size();
  q.pending.push_back(Message{std::move(bytes), codes});
  // A thread that is sending or keeping its distance takes the message when it next looks.
  if (q.idle) q.wake.notify_one();
}

void Outbox::post(const Endpoint& ep, const Outgoing& out) {
  const SendCodes codes = codesFor(out.mode);
  if (out.mode == Delivery::sendLinesToPeer || out.mode == Delivery::sendLinesToAll) {
    const std::string block = frameLines(out.lines);
    for (const std::string& a : out.to) post(ep, a, block, codes);
    return;
  }
  for (const std::string& line : out.lines) {
    const std::string bytes = frameLine(line);
    for (const std::string& a : out.to) post(ep, a, bytes, codes);
  }
}

void Outbox::post(const Endpoint& ep, const std::vector<Outgoing>& out) {
  for (const Outgoing& o : out) post(ep, o);
}

bool Outbox::flush(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return drained_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
    return std::all_of(queues_.begin(), queues_.end(),
                       [](const auto& kv) { return kv.second->pending.empty() && !kv.second->sending; });
  });
}

std::size_t Outbox::peers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(queues_.begin(), queues_.end(), [](const auto& kv) { return !kv.second->done; }));
}

void Outbox::reapEnded() {
  for (auto it = queues_.begin(); it != queues_.end();) {
    if (!it->second->done) {
      ++it;
      continue;
    }
    // Its thread has let go of the lock for good and only returns.
    it->second->thread.join();
    it = queues_.erase(it);
  }
}

void Outbox::work(Queue& q) {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopping_) break;
    if (q.pending.empty()) {
      q.idle = true;
      q.wake.wait_for(lock, std::chrono::milliseconds(bounds_.idleMs), [&] { return stopping_ || !q.pending.empty(); });
      q.idle = false;
      if (stopping_ || q.pending.empty()) break;
    }
    // Lines that come meanwhile join this connection.
    const Clock::time_point earliest = q.lastStart + std::chrono::milliseconds(bounds_.minGapMs);
    if (Clock::now() < earliest) {
      q.wake.wait_until(lock, earliest, [this] { return stopping_; });
      if (stopping_) break;
    }
    std::string bytes;
    std::vector<SendCodes> codes;
    while (!q.pending.empty() &&
           (bytes.empty() || bytes.size() + q.pending.front().bytes.size() <= bounds_.maxBatchBytes)) {
      Message& m = q.pending.front();
      bytes += m.bytes;
      q.bytes -= m.bytes.size();
      if (std::find_if(codes.begin(), codes.end(), [&](const SendCodes& c) {
            return c.prepare == m.codes.prepare && c.connect == m.codes.connect && c.write == m.codes.write;
          }) == codes.end()) {
        codes.push_back(m.codes);
      }
      q.pending.pop_front();
    }
    q.sending = true;
    q.lastStart = Clock::now();
    lock.unlock();
    // The receiver's end is awaited: one peer's blocks are handled in the order they left.
    if (const std::optional<SendFailure> f = transmit(q.ep, q.address, bytes, true)) {
      // Each mode among the block logs its own code once.
      for (const SendCodes& c : codes) logSendFailure(*f, c);
    }
    lock.lock();
    q.sending = false;
    drained_.notify_all();
  }
  // What is left when the outbox ends is dropped with it.
  q.bytes = 0;
  q.pending.clear();
  q.done = true;
  drained_.notify_all();
}

}  // namespace lobby
