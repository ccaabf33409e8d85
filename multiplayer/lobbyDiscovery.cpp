#include "multiplayer/lobbyDiscovery.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <algorithm>

#include "settings/errorMessages.h"

namespace lobby {

// ---- Rate limit ----

void RequestLimiter::forgetSilent(std::int64_t nowMs) {
  std::erase_if(recent_, [&](const auto& kv) { return kv.second.empty() || kv.second.back() <= nowMs - windowMs_; });
}

bool RequestLimiter::allow(std::uint32_t source, std::int64_t nowMs) {
  while (!answered_.empty() && answered_.front() <= nowMs - windowMs_) answered_.pop_front();
  if (static_cast<int>(answered_.size()) >= totalLimit_) return false;
  auto it = recent_.find(source);
  if (it == recent_.end()) {
    if (recent_.size() >= maxSources_) forgetSilent(nowMs);
    if (recent_.size() >= maxSources_) return false;
    it = recent_.emplace(source, std::vector<std::int64_t>{}).first;
  }
  std::vector<std::int64_t>& times = it->second;
  std::erase_if(times, [&](std::int64_t t) { return t <= nowMs - windowMs_; });
  if (static_cast<int>(times.size()) >= limit_) return false;
  times.push_back(nowMs);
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
