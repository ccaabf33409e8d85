#include "multiplayer/icmpEcho.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace lobby {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait comes up for the window.
constexpr int kSliceMs = 10;

uint16_t checksum(const unsigned char* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (length % 2) sum += static_cast<uint32_t>(data[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return htons(static_cast<uint16_t>(~sum));
}

}  // namespace

IcmpEcho::IcmpEcho() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
  if (fd_ >= 0) {
    mode_ = EchoMode::datagram;
  } else {
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    if (fd_ >= 0) mode_ = EchoMode::raw;
  }
  // A raw socket sees every echo reply on the machine; ours carry this identifier. A datagram socket's
  // identifier is the kernel's, which hands it only its own replies.
  id_ = static_cast<unsigned short>(::getpid() & 0xffff);
}

IcmpEcho::~IcmpEcho() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<EchoReply> IcmpEcho::echo(const std::string& address, int timeoutMs,
                                        const std::function<void()>& whileWaiting) {
  if (fd_ < 0) return std::nullopt;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) return std::nullopt;

  // Replies to earlier requests that came too late are no answer to this one.
  unsigned char buffer[1500];
  while (::recv(fd_, buffer, sizeof buffer, 0) > 0) {
  }

  const uint16_t seq = ++sequence_;
  unsigned char packet[sizeof(icmphdr) + 16] = {};
  auto* h = reinterpret_cast<icmphdr*>(packet);
  h->type = ICMP_ECHO;
  h->code = 0;
  h->un.echo.id = htons(id_);
  h->un.echo.sequence = htons(seq);
  h->checksum = checksum(packet, sizeof packet);

  const Clock::time_point start = Clock::now();
  if (::sendto(fd_, packet, sizeof packet, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    return std::nullopt;
  }
  const Clock::time_point end = start + std::chrono::milliseconds(timeoutMs);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (ready > 0 && (p.revents & POLLIN)) {
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      const auto arrived = Clock::now();
      size_t offset = 0;
      if (mode_ == EchoMode::raw && n >= static_cast<ssize_t>(sizeof(iphdr))) {
        offset = static_cast<size_t>(reinterpret_cast<const iphdr*>(buffer)->ihl) * 4;
      }
      if (n >= static_cast<ssize_t>(offset + sizeof(icmphdr))) {
        const auto* r = reinterpret_cast<const icmphdr*>(buffer + offset);
        const bool ours = r->type == ICMP_ECHOREPLY && ntohs(r->un.echo.sequence) == seq &&
                          (mode_ == EchoMode::datagram || ntohs(r->un.echo.id) == id_) &&
                          from.sin_addr.s_addr == to.sin_addr.s_addr;
        if (ours) {
          char text[INET_ADDRSTRLEN] = {};
          ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
          const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(arrived - start).count();
          return EchoReply{text, static_cast<int>(ms)};
        }
      }
      continue;
    }
    if (whileWaiting) whileWaiting();
  }
}

void pingHost(const std::string& address, const std::function<void(const EchoReply&)>& onReply,
              const std::function<void()>& afterEach) {
  IcmpEcho icmp;
  for (int i = 0; i < kPingRequests; ++i) {
    const std::optional<EchoReply> r = icmp.echo(address, kPingTimeoutMs, afterEach);
    if (afterEach) afterEach();
    if (!r) return;
    onReply(*r);
  }
}

}  // namespace lobby
