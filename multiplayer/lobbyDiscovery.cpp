#include "multiplayer/lobbyDiscovery.h"

#include <QElapsedTimer>
#include <algorithm>

#include "multiplayer/lobbyLogBudget.h"
#include "platform/netInterfaces.h"
#include "settings/errorMessages.h"

namespace lobby {

// ---- Rate limit ----

RequestLimiter::RequestLimiter(int limit, int windowMs, size_t maxSources, int totalLimit, int reserve)
    : limit_(limit),
      windowMs_(windowMs),
      maxSources_(maxSources),
      totalLimit_(totalLimit),
      reserve_(std::clamp(reserve, 0, totalLimit)) {}

bool RequestLimiter::answeredWithin(Source& s, std::int64_t nowMs) const {
  std::erase_if(s.answered, [&](std::int64_t t) { return t <= nowMs - windowMs_; });
  return !s.answered.empty();
}

bool RequestLimiter::makeRoom(std::int64_t nowMs) {
  // Sources with an answer within the window are at most the total, so the search is short.
  for (auto it = sources_.end(); it != sources_.begin();) {
    --it;
    if (answeredWithin(*it, nowMs)) continue;
    index_.erase(it->address);
    sources_.erase(it);
    return true;
  }
  return false;
}

bool RequestLimiter::allow(std::uint32_t source, std::int64_t nowMs) {
  while (!answered_.empty() && answered_.front() <= nowMs - windowMs_) answered_.pop_front();
  // Every request is counted, answered or not: a flooder turned away for a whole window must not
  // come back as a newcomer.
  auto found = index_.find(source);
  if (found == index_.end()) {
    if (index_.size() >= maxSources_ && !makeRoom(nowMs)) return false;
    sources_.push_front(Source{source, nowMs, 0, 0, {}});
    found = index_.emplace(source, sources_.begin()).first;
  } else {
    sources_.splice(sources_.begin(), sources_, found->second);
  }
  Source& s = *found->second;
  if (nowMs - s.countedSince >= windowMs_) {
    s.askedBefore = nowMs - s.countedSince < 2 * static_cast<std::int64_t>(windowMs_) ? s.asked : 0;
    s.asked = 0;
    s.countedSince = nowMs;
  }
  ++s.asked;

  answeredWithin(s, nowMs);
  const int answered = static_cast<int>(s.answered.size());
  if (answered >= limit_) return false;
  // A flooder stands behind everyone; among the others, the more a source has had, the less of the
  // budget it may use.
  const bool flooding = s.asked + s.askedBefore > limit_;
  const int budget = totalLimit_ - (flooding ? reserve_ : reserve_ * answered / limit_);
  if (static_cast<int>(answered_.size()) >= budget) return false;
  s.answered.push_back(nowMs);
  answered_.push_back(nowMs);
  return true;
}

// ---- The address in the reply ----

std::string arrivalAddress(const platform::Datagram& datagram) {
  const std::vector<platform::InterfaceAddress> addresses = platform::ipv4Addresses();
  if (const std::optional<std::uint32_t> to = datagram.destination;
      to && *to != 0 && *to != platform::kLimitedBroadcastIpv4 && !platform::isMulticastIpv4(*to)) {
    // A subnet's broadcast names the subnet; any other destination is an address of ours.
    for (const platform::InterfaceAddress& a : addresses) {
      if (a.broadcast == *to) return platform::ipv4Text(a.address);
    }
    return platform::ipv4Text(*to);
  }
  if (datagram.interfaceIndex != 0) {
    for (const platform::InterfaceAddress& a : addresses) {
      if (a.index == datagram.interfaceIndex) return platform::ipv4Text(a.address);
    }
  }
  return readOwnIp();
}

// ---- The listener ----

namespace {

// Longer than the request, so a longer datagram can never be cut down to look like one.
constexpr size_t kReadBytes = 64;
// Datagrams read at one turn of the event loop; the rest wait for the next turn, so that a flood of
// them never holds the windows up.
constexpr int kReadsPerTurn = 64;

std::int64_t monotonicMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

}  // namespace

DiscoveryListener::DiscoveryListener(ReplyFor replyFor, QObject* parent)
    : QObject(parent), replyFor_(std::move(replyFor)) {
  connect(&socket_, &platform::UdpSocket::readyRead, this, &DiscoveryListener::readPending);
}

bool DiscoveryListener::start(const Endpoint& ep) {
  stop();
  std::uint32_t address = INADDR_ANY;
  if (!ep.localAddress.empty()) {
    const std::optional<std::uint32_t> a = parseIpv4(ep.localAddress);
    if (!a) {
      settings::errorLog(settings::err::setNetworkBindings130, "Invalid IPv4 address: " + ep.localAddress);
      return false;
    }
    address = *a;
  }
  if (!socket_.bind(address, ep.port)) {
    settings::errorLog(settings::err::setNetworkBindings130, socket_.errorString());
    return false;
  }
  return true;
}

void DiscoveryListener::stop() {
  socket_.close();
}

int DiscoveryListener::port() const {
  return socket_.localPort();
}

void DiscoveryListener::readPending() {
  for (int i = 0; i < kReadsPerTurn; ++i) {
    const std::optional<platform::Datagram> d = socket_.receive(kReadBytes);
    if (!d) return;
    if (d->truncated || !isSessionRequest(d->data)) continue;
    if (!limiter_.allow(d->sender, monotonicMs())) continue;
    const std::string reply = replyFor_(arrivalAddress(*d));
    if (!socket_.send(reply, d->sender, d->senderPort)) {
      logPeerFailure(settings::err::sendReply108, socket_.errorString());
    }
  }
}

}  // namespace lobby
