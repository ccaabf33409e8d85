#include "multiplayer/sessionJoin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QNetworkInterface>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "settings/iniDocument.h"

namespace lobby {

// ---- Discovery ----

std::vector<std::string> broadcastDestinations() {
  std::vector<std::string> out{std::string(kLimitedBroadcast)};
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack) ||
        !flags.testFlag(QNetworkInterface::CanBroadcast)) {
      continue;
    }
    for (const QNetworkAddressEntry& e : iface.addressEntries()) {
      if (e.ip().protocol() != QAbstractSocket::IPv4Protocol || e.broadcast().isNull()) continue;
      const std::string b = e.broadcast().toString().toStdString();
      if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
    }
  }
  return out;
}

SendOutcome sendOutcomeFor(int err) {
  return err == ENETUNREACH || err == EHOSTUNREACH ? SendOutcome::unreachable : SendOutcome::failed;
}

UdpDiscovery::UdpDiscovery(int port, std::vector<std::string> destinations, std::string localAddress)
    : port_(port), destinations_(std::move(destinations)), localAddress_(std::move(localAddress)) {}

UdpDiscovery::~UdpDiscovery() {
  if (fd_ >= 0) ::close(fd_);
}

bool UdpDiscovery::open(std::string* error) {
  auto fail = [&] {
    if (error) *error = std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  };
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return fail();
  const int on = 1;
  if (::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return fail();
  if (!localAddress_.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, localAddress_.c_str(), &local.sin_addr) != 1) {
      errno = EINVAL;
      return fail();
    }
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return fail();
  }
  return true;
}

SendResult UdpDiscovery::sendRequest() {
  if (fd_ < 0) return {SendOutcome::failed, "The discovery socket is not open"};
  std::optional<SendResult> first;
  bool anySent = false;
  for (const std::string& d : destinations_) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port_));
    int err = 0;
    if (::inet_pton(AF_INET, d.c_str(), &to.sin_addr) != 1) {
      err = EINVAL;
    } else if (::sendto(fd_, kSessionRequest.data(), kSessionRequest.size(), MSG_NOSIGNAL,
                        reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
      err = errno;
    }
    if (err == 0) {
      anySent = true;
    } else if (!first) {
      first = SendResult{sendOutcomeFor(err), std::strerror(err)};
    }
  }
  if (anySent || !first) return {};
  return *first;
}

std::optional<std::string> UdpDiscovery::receive(int timeoutMs) {
  if (fd_ < 0) return std::nullopt;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return std::nullopt;
  char buffer[kReplyBufferBytes];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return std::nullopt;
  std::string datagram(buffer, static_cast<size_t>(n));
  if (settings::trimBlanks(datagram).empty()) return std::nullopt;
  return datagram;
}

int collectLoop(const std::function<std::optional<std::string>()>& receive,
                const std::function<void(const std::string&)>& handle, const std::function<void()>& afterAttempt) {
  int counter = 1;
  int attempts = 0;
  while (counter < kCollectEndCount) {
    const std::optional<std::string> d = receive();
    ++attempts;
    // A reply starts the count of silent attempts again: the collection ends after 14 of them in a
    // row, also after the last reply.
    if (d) {
      counter = 1;
      handle(*d);
    } else {
      ++counter;
    }
    if (afterAttempt) afterAttempt();
  }
  return attempts;
}

// ---- Rows ----

std::string pingText(int ms) {
  return std::to_string(ms) + "ms";
}

const SessionRow* SessionTable::add(std::string_view datagram) {
  const std::optional<SessionReply> r = parseSessionReply(datagram);
  if (!r) return nullptr;
  const std::string address = settings::trimBlanks(r->hostAddress);
  for (const SessionRow& row : rows_) {
    if (settings::trimBlanks(row.ip) == address) return nullptr;
  }
  SessionRow row;
  row.number = std::to_string(rows_.size() + 1);
  row.name = r->sessionName;
  row.map = settings::trimBlanks(r->mapName).empty() ? "unknown" : r->mapName;
  row.players = r->playersCurrent + "/" + r->playersMax;
  row.ping = std::string(kNoPing);
  row.ip = r->hostAddress;
  row.status = r->state;
  rows_.push_back(std::move(row));
  return &rows_.back();
}

void SessionTable::setPing(std::string_view source, int ms) {
  for (SessionRow& row : rows_) {
    if (settings::trimBlanks(row.ip) == source) row.ping = pingText(ms);
  }
}

// ---- Entry ----

std::string canEnterLine(std::string_view name, std::string_view version) {
  return buildLine(cmd::playerCanEnter, std::string(name) + "," + std::string(version));
}

std::string enterLine(const JoinerProfile& p) {
  const std::string params = p.name + "," + std::to_string(p.red) + "," + std::to_string(p.green) + "," +
                             std::to_string(p.blue) + "," + std::to_string(p.ship) + "," + std::to_string(p.avatar);
  return buildLine(cmd::playerEnter, params);
}

int awaitPlayerId(const IdPolling& p) {
  p.send(cmd::playerId);
  p.wait(1);
  for (int i = 0; i < kIdPolls && p.assignedId() <= 0; ++i) {
    p.send(cmd::playerId);
    p.wait(kIdPollWaitMs);
  }
  const int id = p.assignedId();
  return id > 0 ? id : 0;
}

void waitResponsive(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace lobby
