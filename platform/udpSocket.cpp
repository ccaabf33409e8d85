#include "platform/udpSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "platform/netInterfaces.h"

namespace platform {

namespace {

// The texts the error log has always carried for these failures, so that a log reads the same as
// before; any other failure gives the system's own text.
std::string bindErrorText(int err) {
  switch (err) {
    case EADDRINUSE:
      return "The bound address is already in use";
    case EADDRNOTAVAIL:
      return "The address is not available";
    case EACCES:
      return "The address is protected";
    default:
      return std::strerror(err);
  }
}

std::string sendErrorText(int err) {
  switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return "Unable to send a datagram";
    case EMSGSIZE:
      return "Datagram was too large to send";
    case ECONNRESET:
      return "The remote host closed the connection";
    default:
      return "Unable to send a message";
  }
}

}  // namespace

UdpSocket::UdpSocket(QObject* parent) : QObject(parent) {}

UdpSocket::~UdpSocket() {
  close();
}

bool UdpSocket::bind(std::uint32_t address, int port) {
  close();
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  const int on = 1;
  // A broadcast may be answered or sent; and each datagram says where it was sent to and on which
  // interface it came in, so that an answer can name the address it reached us at.
  if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) {
    error_ = std::strerror(errno);
    ::close(fd);
    return false;
  }
  const sockaddr_in at = socketAddress(address, port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    error_ = bindErrorText(errno);
    ::close(fd);
    return false;
  }
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  fd_ = fd;
  port_ = ntohs(bound.sin_port);
  notifier_ = new QSocketNotifier(static_cast<qintptr>(fd_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { emit readyRead(); });
  return true;
}

void UdpSocket::close() {
  // The notifier goes first: it must never watch a descriptor number the system may give out again.
  delete notifier_;
  notifier_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  port_ = 0;
}

bool UdpSocket::send(std::string_view bytes, std::uint32_t address, int port) {
  if (fd_ < 0) {
    error_ = "The socket is not bound";
    return false;
  }
  const sockaddr_in to = socketAddress(address, port);
  ssize_t sent;
  do {
    sent = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    error_ = sendErrorText(errno);
    return false;
  }
  if (static_cast<size_t>(sent) != bytes.size()) {
    error_ = sendErrorText(EMSGSIZE);
    return false;
  }
  return true;
}

std::optional<Datagram> UdpSocket::receive(size_t maxBytes) {
  if (fd_ < 0) return std::nullopt;
  Datagram d;
  d.data.resize(maxBytes);
  iovec part{d.data.data(), d.data.size()};
  sockaddr_in from{};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + 64];
  msghdr m{};
  m.msg_name = &from;
  m.msg_namelen = sizeof from;
  m.msg_iov = &part;
  m.msg_iovlen = 1;
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  ssize_t n;
  do {
    n = ::recvmsg(fd_, &m, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) error_ = std::strerror(errno);
    return std::nullopt;
  }
  d.data.resize(static_cast<size_t>(n));
  d.truncated = (m.msg_flags & MSG_TRUNC) != 0;
  if (const std::optional<std::uint32_t> sender = ipv4Of(reinterpret_cast<const sockaddr*>(&from))) {
    d.sender = *sender;
    d.senderPort = ntohs(from.sin_port);
  }
  for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO || c->cmsg_len < CMSG_LEN(sizeof(in_pktinfo))) {
      continue;
    }
    in_pktinfo info{};
    std::memcpy(&info, CMSG_DATA(c), sizeof info);
    // The header's destination (ipi_addr), not the local address the system would answer from.
    d.destination = ntohl(info.ipi_addr.s_addr);
    d.interfaceIndex = static_cast<unsigned>(info.ipi_ifindex);
  }
  return d;
}

}  // namespace platform
