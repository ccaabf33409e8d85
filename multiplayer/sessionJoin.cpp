#include "multiplayer/sessionJoin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/netInterfaces.h"
#include "settings/iniDocument.h"

namespace lobby {

// ---- Discovery ----

std::vector<std::string> broadcastDestinations() {
  std::vector<std::string> out{std::string(kLimitedBroadcast)};
  for (const platform::InterfaceAddress& a : platform::ipv4Addresses()) {
    if (!a.up || a.loopback || !a.canBroadcast || !a.broadcast) continue;
    const std::string b = platform::ipv4Text(*a.broadcast);
    if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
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

int UdpDiscovery::makeSocket(std::string* error) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  auto fail = [&] {
    if (error) *error = std::strerror(errno);
    if (fd >= 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
    }
    return -1;
  };
  if (fd < 0) return fail();
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return fail();
  // Bound at once, also to any address, so that it holds its port from now on.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!localAddress_.empty() && ::inet_pton(AF_INET, localAddress_.c_str(), &local.sin_addr) != 1) {
    errno = EINVAL;
    return fail();
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return fail();
  return fd;
}

bool UdpDiscovery::open(std::string* error) {
  if (fd_ >= 0) ::close(fd_);
  requested_ = false;
  fd_ = makeSocket(error);
  return fd_ >= 0;
}

SendResult UdpDiscovery::sendRequest() {
  if (fd_ < 0) return {SendOutcome::failed, "The discovery socket is not open"};
  // The new socket is made while the old one still holds its port, so the system cannot hand that
  // port out again at once.
  if (requested_) {
    if (const int fresh = makeSocket(nullptr); fresh >= 0) {
      ::close(fd_);
      fd_ = fresh;
    } else {
      char buffer[kReplyBufferBytes];
      for (int i = 0; i < 4096 && ::recv(fd_, buffer, sizeof buffer, 0) >= 0; ++i) {
      }
    }
  }
  requested_ = true;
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

std::optional<Datagram> UdpDiscovery::receive(int timeoutMs) {
  if (fd_ < 0) return std::nullopt;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return std::nullopt;
  char buffer[kReplyBufferBytes];
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n <= 0) return std::nullopt;
  Datagram d;
  d.bytes.assign(buffer, static_cast<size_t>(n));
  if (settings::trimBlanks(d.bytes).empty()) return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  if (from.sin_family == AF_INET && ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text)) d.source = text;
  return d;
}

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int collectLoop(const std::function<std::optional<Datagram>()>& receive, const std::function<bool(const Datagram&)>& handle,
                const std::function<void()>& afterAttempt, const std::function<std::int64_t()>& nowMs) {
  const std::int64_t end = nowMs() + kCollectMaxMs;
  int counter = 1;
  int attempts = 0;
  bool room = true;
  while (counter < kCollectEndCount && room && nowMs() < end) {
    const std::optional<Datagram> d = receive();
    ++attempts;
    // A reply starts the count of silent attempts again: the collection ends after 14 of them in a
    // row, also after the last reply.
    if (d) {
      counter = 1;
      room = handle(*d);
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

const SessionRow* SessionTable::add(std::string_view datagram, std::string_view source) {
  if (full()) return nullptr;
  const std::optional<SessionReply> r = parseSessionReply(datagram);
  if (!r) return nullptr;
  std::string address = settings::trimBlanks(r->hostAddress);
  if (byAddress_.contains(address)) return nullptr;
  if (!source.empty() && !sources_.emplace(source).second) return nullptr;
  byAddress_.emplace(std::move(address), rows_.size());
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

std::optional<size_t> SessionTable::setPing(std::string_view address, int ms) {
  const auto it = byAddress_.find(std::string(address));
  if (it == byAddress_.end()) return std::nullopt;
  rows_[it->second].ping = pingText(ms);
  return it->second;
}

void SessionTable::clear() {
  rows_.clear();
  byAddress_.clear();
  sources_.clear();
}

std::vector<std::string> SessionTable::addresses() const {
  std::vector<std::string> out;
  out.reserve(rows_.size());
  for (const SessionRow& row : rows_) out.push_back(settings::trimBlanks(row.ip));
  return out;
}

// ---- Entry ----

std::string canEnterLine(std::string_view name, std::string_view version) {
  return buildLine(cmd::playerCanEnter, std::string(name) + "," + std::string(version));
}

std::string enterLine(const settings::PlayerProfile& p) {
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
