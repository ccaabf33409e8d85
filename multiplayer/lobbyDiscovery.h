#pragma once
#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "multiplayer/lobbyAddress.h"
#include "platform/udpSocket.h"

// The host's answer to the joiners' discovery broadcast, on the UI thread: a datagram of exactly the
// session request gets the reply, sent back to where it came from; every other datagram is ignored.
namespace lobby {

// Which requests the host answers. Sources can be forged, so the bounds hold whatever the number of
// sources: at most `totalLimit` answers within any `windowMs` from all sources together (the host is
// no reflector), at most `limit` to one source (all a forged victim can be sent), and `maxSources`
// sources remembered.
//
// Within the total, those who ask rarely go first, as a joiner does: it asks once per refresh, or
// once per broadcast address it sends to. A source that has asked more than `limit` times lately
// asks more often than it can ever be answered, which only a flood does: it may use the budget up to
// `totalLimit - reserve`. Any other source with k answers within the window may use it up to
// `totalLimit - reserve * k / limit`: one answered lately stands behind one that was not, and a
// source that has not been answered in a while may use it all. So flooders, forged or not and
// however many, leave the reserve to the joiners, and a joiner that refreshes again soon still gets an
// answer. What no limiter can tell apart from joiners is a flood from ever new sources, each asking
// once: such a flood can take the reserve too, but never more than the total.
//
// A source's record is dropped, least recently seen first, to make room for a new one; a source with
// an answer within the window is kept, so that no source escapes its share by being forgotten. When
// every remembered source has one, a new source waits until one of them falls silent.
class RequestLimiter {
 public:
  explicit RequestLimiter(int limit = 10, int windowMs = 1000, size_t maxSources = 1024, int totalLimit = 50,
                          int reserve = 10);
  bool allow(std::uint32_t source, std::int64_t nowMs);
  size_t rememberedSources() const { return index_.size(); }

 private:
  struct Source {
    std::uint32_t address = 0;
    // The requests since countedSince, and those of the count before it when it ended less than a
    // window ago: over the last one to two windows, however the requests fall.
    std::int64_t countedSince = 0;
    int asked = 0;
    int askedBefore = 0;
    std::vector<std::int64_t> answered;  // within the window, oldest first; at most `limit`
  };
  using Sources = std::list<Source>;
  bool answeredWithin(Source& s, std::int64_t nowMs) const;
  bool makeRoom(std::int64_t nowMs);

  int limit_;
  int windowMs_;
  size_t maxSources_;
  int totalLimit_;
  int reserve_;
  std::deque<std::int64_t> answered_;  // every source's answers within the window, oldest first
  Sources sources_;                    // the most recently seen first
  std::unordered_map<std::uint32_t, Sources::iterator> index_;
};

// The address a joiner reached us at, to put in the reply: the destination of a datagram sent to one
// of our addresses; for a broadcast, the address of the interface it arrived on (a subnet's
// broadcast gives that subnet's address); else our first address (readOwnIp). A host on several
// networks is so reachable from each.
std::string arrivalAddress(const platform::Datagram& datagram);

class DiscoveryListener : public QObject {
  Q_OBJECT
 public:
  // Builds the reply for the address the request reached us at (sessionReplyFor over the lobby).
  using ReplyFor = std::function<std::string(const std::string& hostAddress)>;
  explicit DiscoveryListener(ReplyFor replyFor, QObject* parent = nullptr);

  // Binds the endpoint's port (and address), broadcasts received. A port that cannot be bound is
  // logged with code 130 and the error text, and the result is false.
  bool start(const Endpoint& ep);
  void stop();
  int port() const;
  // For tests: another limit than ten requests a second per source.
  void setLimiter(RequestLimiter limiter) { limiter_ = std::move(limiter); }

 private:
  void readPending();

  ReplyFor replyFor_;
  platform::UdpSocket socket_;
  RequestLimiter limiter_;
};

}  // namespace lobby
