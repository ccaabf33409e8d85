#include "multiplayer/lobbyDiscovery.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <algorithm>

#include "multiplayer/lobbyLogBudget.h"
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

std::string arrivalAddress(const QNetworkDatagram& datagram) {
  const QHostAddress to = datagram.destinationAddress();
  bool isV4 = false;
  const quint32 v4 = to.toIPv4Address(&isV4);
  const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
  if (isV4 && v4 != 0 && to != QHostAddress(QHostAddress::Broadcast) && !to.isMulticast()) {
    // A subnet's broadcast names the subnet; any other destination is an address of ours.
    for (const QNetworkInterface& iface : interfaces) {
      for (const QNetworkAddressEntry& e : iface.addressEntries()) {
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && e.broadcast() == to) return plainAddress(e.ip());
      }
    }
    return plainAddress(to);
  }
  if (datagram.interfaceIndex() != 0) {
    const QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(static_cast<int>(datagram.interfaceIndex()));
    for (const QNetworkAddressEntry& e : iface.addressEntries()) {
      if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) return plainAddress(e.ip());
    }
  }
  return readOwnIp();
}

// ---- The listener ----

namespace {

// Longer than the request, so a longer datagram can never be cut down to look like one.
constexpr qint64 kReadBytes = 64;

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
  // Joiners on the LAN ask us directly, never through a proxy of the system's.
  socket_.setProxy(QNetworkProxy::NoProxy);
  connect(&socket_, &QUdpSocket::readyRead, this, &DiscoveryListener::readPending);
}

bool DiscoveryListener::start(const Endpoint& ep) {
  stop();
  const QHostAddress address =
      ep.localAddress.empty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QString::fromStdString(ep.localAddress));
  if (!socket_.bind(address, static_cast<quint16>(ep.port))) {
    settings::errorLog(settings::err::setNetworkBindings130, socket_.errorString().toStdString());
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
  while (socket_.hasPendingDatagrams()) {
    const QNetworkDatagram d = socket_.receiveDatagram(kReadBytes);
    const QByteArray data = d.data();
    if (!d.isValid() || !isSessionRequest(std::string_view(data.constData(), static_cast<size_t>(data.size())))) {
      continue;
    }
    bool isV4 = false;
    const quint32 source = d.senderAddress().toIPv4Address(&isV4);
    if (!isV4 || !limiter_.allow(source, monotonicMs())) continue;
    const std::string reply = replyFor_(arrivalAddress(d));
    const QByteArray bytes(reply.data(), static_cast<qsizetype>(reply.size()));
    if (socket_.writeDatagram(bytes, d.senderAddress(), static_cast<quint16>(d.senderPort())) != bytes.size()) {
      logPeerFailure(settings::err::sendReply108, socket_.errorString().toStdString());
    }
  }
}

}  // namespace lobby
