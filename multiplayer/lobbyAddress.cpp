#include "multiplayer/lobbyAddress.h"

#include <arpa/inet.h>

#include <QHostAddress>
#include <QNetworkInterface>

namespace lobby {

std::string plainAddress(const QHostAddress& address) {
  bool ok = false;
  const quint32 v4 = address.toIPv4Address(&ok);
  if (!ok) return {};
  return QHostAddress(v4).toString().toStdString();
}

std::string readOwnIp() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback()) return plainAddress(ip);
    }
  }
  return "127.0.0.1";
}

std::optional<std::uint32_t> parseIpv4(std::string_view text) {
  QHostAddress a;
  if (!a.setAddress(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))) ||
      a.protocol() != QAbstractSocket::IPv4Protocol) {
    return std::nullopt;
  }
  return a.toIPv4Address();
}

sockaddr_in socketAddress(std::uint32_t ip, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(ip);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

}  // namespace lobby
