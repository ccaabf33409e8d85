#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "multiplayer/lobbySend.h"

// The lobby's outgoing lines, one ordered queue per peer. Posting never waits for the network: a
// member whose packets go nowhere (cable out, lid shut) costs a connect time-out on its own queue and
// nowhere else, so the window, the connection threads that serve the others and every other peer's
// lines go on at their own pace. Lines to one peer leave in the order they were posted.
//
// Each queue is worked by a thread of its own, which ends when its queue has stayed empty a while.
// When lines pile up while a connection is under way (a burst of chat, a forward to six members),
// the next connection carries all of them as one block, as the protocol allows: a busy lobby then
// opens a few connections a second per peer rather than one per line, which the peer's command server
// and the ports left waiting out their close could not keep up with.
//
// Anyone on the LAN can make us answer, so the queues are bounded: in bytes per peer, and in peers. A
// message that does not fit is given up and logged under its mode's code, as a failed send is.
namespace lobby {

struct OutboxBounds {
  std::size_t maxBytesPerPeer = 256 * 1024;
  std::size_t maxPeers = 64;
  // What one connection carries at most; a larger backlog goes on the next.
  std::size_t maxBatchBytes = 64 * 1024;
  // Two connections to one peer start at least this far apart, so that a stream of lines collects
  // into blocks; a line after a quiet spell leaves at once.
  int minGapMs = 5;
  // A queue's thread waits this long for more lines before it ends.
  int idleMs = 3000;
};

class Outbox {
 public:
  explicit Outbox(OutboxBounds bounds = {});
  // Gives queued lines a second to leave, then drops the rest; a connection under way ends with its
  // time-outs.
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // Queues framed bytes for `address` on the endpoint's port, from the endpoint's local address.
  void post(const Endpoint& ep, std::string_view address, std::string bytes, const SendCodes& codes);
  // What the handlers asked for, each by its mode: a single-line mode given several lines queues each
  // line as a message of its own, a block mode one block per address.
  void post(const Endpoint& ep, const Outgoing& out);
  void post(const Endpoint& ep, const std::vector<Outgoing>& out);

  // Waits until every queued line has been sent or given up, at most `timeoutMs`. True when all are
  // through.
  bool flush(int timeoutMs);
  // Peers with a queue (and a thread) now.
  std::size_t peers() const;

 private:
  struct Message {
    std::string bytes;
    SendCodes codes;
  };
  // A queue is one sender address, destination and port: two lobbies of one process (tests run
  // several peers side by side) never share a connection.
  using Key = std::tuple<std::string, std::string, int>;  // local address, destination, port
  struct Queue {
    Endpoint ep;
    std::string address;
    std::deque<Message> pending;
    std::size_t bytes = 0;
    std::condition_variable wake;  // a message came to an empty queue, or the outbox is ending
    bool idle = false;             // its thread waits for a message
    bool sending = false;  // a batch taken from it is under way
    bool done = false;     // its thread has ended
    std::thread thread;
    std::chrono::steady_clock::time_point lastStart{};
  };

  void work(Queue& q);
  void reapEnded();

  const OutboxBounds bounds_;
  mutable std::mutex mutex_;
  std::condition_variable drained_;  // a batch is through
  std::map<Key, std::unique_ptr<Queue>> queues_;
  bool stopping_ = false;
};

}  // namespace lobby
