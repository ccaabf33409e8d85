#pragma once
#include <QObject>
#include <QUdpSocket>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "multiplayer/lobbyTransport.h"

class QNetworkDatagram;

// The host's answer to the joiners' discovery broadcast, on the UI thread: a datagram of exactly the
// session request gets the reply, sent back to where it came from; every other datagram is ignored.
namespace lobby {

// At most `limit` requests per source address within any `windowMs`, and `totalLimit` from all
// sources together; the rest are ignored, so a flood from one machine cannot keep the UI thread busy
// or make us a reflector. The source of a datagram can be forged, so the limit per source alone would
// let one machine that forges a thousand sources have a thousand times as many answered. A bounded
// number of sources is remembered; when that many are active at once, new sources wait until one
// falls silent.
class RequestLimiter {
 public:
  explicit RequestLimiter(int limit = 10, int windowMs = 1000, size_t maxSources = 1024, int totalLimit = 50)
      : limit_(limit), windowMs_(windowMs), maxSources_(maxSources), totalLimit_(totalLimit) {}
  bool allow(std::uint32_t source, std::int64_t nowMs);

 private:
  void forgetSilent(std::int64_t nowMs);
  int limit_;
  int windowMs_;
  size_t maxSources_;
  int totalLimit_;
  std::deque<std::int64_t> answered_;  // every source's answers within the window, oldest first
  // The times of the requests answered within the window, oldest first.
  std::unordered_map<std::uint32_t, std::vector<std::int64_t>> recent_;
};

// The address a joiner reached us at, to put in the reply: the destination of a datagram sent to one
// of our addresses; for a broadcast, the address of the interface it arrived on (a subnet's
// broadcast gives that subnet's address); else our first address (readOwnIp). A host on several
// networks is so reachable from each.
std::string arrivalAddress(const QNetworkDatagram& datagram);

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
  QUdpSocket socket_;
  RequestLimiter limiter_;
};

}  // namespace lobby
