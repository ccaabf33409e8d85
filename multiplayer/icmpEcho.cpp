/*
 * Measures round-trip times with ICMP echo requests over one non-blocking socket, matching replies
 * by sequence number and sender address. The kind of socket that could be opened decides how
 * incoming packets are parsed. A single address is pinged one request after another; a list is
 * pinged in rounds, each sent to all remaining addresses at once. Waits are cut into short slices
 * so that the caller's callback can run in between.
 */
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
#include <unordered_map>

namespace lobby {

namespace {

// How often a wait comes up for the window.
constexpr int kSliceMs = 10;

// The complement of the ones' complement sum of big-endian 16-bit words, with carries above 16
// bits folded back in. The words 0x0800, 0x1234 and 0x0001 add up to 0x1a35, which gives 0xe5ca
// before the swap to network order.
uint16_t checksum(const unsigned char* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (length % 2) sum += static_cast<uint32_t>(data[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return htons(static_cast<uint16_t>(~sum));
}

}  // namespace

IcmpEcho::IcmpEcho() {
  // The system may refuse a datagram ICMP socket to this user's group, and a raw one needs
  // privilege. If both fail, fd_ stays negative and the methods below return at once.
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

// Empties the receive queue so that late replies to earlier requests do not take up the next wait.
// The loop ends when the non-blocking recv finds nothing more and returns -1.
void IcmpEcho::discardPending() {
  if (fd_ < 0) return;
  unsigned char buffer[1500];
  while (::recv(fd_, buffer, sizeof buffer, 0) > 0) {
  }
}

std::optional<unsigned short> IcmpEcho::send(std::uint32_t to) {
  if (fd_ < 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = to;
  const uint16_t seq = ++sequence_;
  unsigned char packet[sizeof(icmphdr) + 16] = {};
  auto* h = reinterpret_cast<icmphdr*>(packet);
  h->type = ICMP_ECHO;
  h->code = 0;
  h->un.echo.id = htons(id_);
  h->un.echo.sequence = htons(seq);
  // Computed last, over the filled header with its checksum field still zero, as the sum requires.
  h->checksum = checksum(packet, sizeof packet);
  if (::sendto(fd_, packet, sizeof packet, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
    return std::nullopt;
  }
  return seq;
}

int IcmpEcho::receive(int timeoutMs, const std::function<void(const Arrival&)>& onArrival) {
  if (fd_ < 0) return 0;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, std::max(0, timeoutMs)) <= 0 || !(p.revents & POLLIN)) return 0;
  int read = 0;
  unsigned char buffer[1500];
  // Bounded, so that a flood of echo replies cannot keep us here.
  for (int i = 0; i < 1024; ++i) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) break;
    // Packets filtered out below count too, so the callers see 0 only when nothing at all was
    // read.
    ++read;
    const Clock::time_point arrived = Clock::now();
    size_t offset = 0;
    if (mode_ == EchoMode::raw && n >= static_cast<ssize_t>(sizeof(iphdr))) {
      // A raw IPv4 socket delivers the IP header as well. Its length field counts 4-byte words, so
      // a value of 5 puts the ICMP header at byte 20.
      offset = static_cast<size_t>(reinterpret_cast<const iphdr*>(buffer)->ihl) * 4;
    }
    if (n < static_cast<ssize_t>(offset + sizeof(icmphdr))) continue;
    const auto* r = reinterpret_cast<const icmphdr*>(buffer + offset);
    // A raw socket sees every echo reply on the machine; ours carry our identifier.
    if (r->type != ICMP_ECHOREPLY || (mode_ == EchoMode::raw && ntohs(r->un.echo.id) != id_)) continue;
    onArrival(Arrival{from.sin_addr.s_addr, ntohs(r->un.echo.sequence), arrived});
  }
  return read;
}

namespace {

std::string dotted(std::uint32_t address) {
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

int msBetween(IcmpEcho::Clock::time_point from, IcmpEcho::Clock::time_point to) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

}  // namespace

std::optional<EchoReply> IcmpEcho::echo(const std::string& address, int timeoutMs,
                                        const std::function<void()>& whileWaiting) {
  if (fd_ < 0) return std::nullopt;
  in_addr to{};
  if (::inet_pton(AF_INET, address.c_str(), &to) != 1) return std::nullopt;
  discardPending();
  const Clock::time_point start = Clock::now();
  const std::optional<unsigned short> seq = send(to.s_addr);
  if (!seq) return std::nullopt;
  const Clock::time_point end = start + std::chrono::milliseconds(timeoutMs);
  std::optional<EchoReply> got;
  while (!got) {
    // Fractions of a millisecond are cut off, so the wait ends once less than 1 ms is left. With
    // 25 ms to go and no packets, the slices are about 10, 10 and 5 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    const int read = receive(static_cast<int>(std::min<long long>(left, kSliceMs)), [&](const Arrival& a) {
      if (a.sequence == *seq && a.from == to.s_addr) got = EchoReply{dotted(a.from), msBetween(start, a.at)};
    });
    if (read == 0 && whileWaiting) whileWaiting();
  }
  return got;
}

void pingHost(const std::string& address, const std::function<void(const EchoReply&)>& onReply,
              const std::function<void()>& afterEach) {
  IcmpEcho icmp;
  for (int i = 0; i < kPingRequests; ++i) {
    // The callback also runs after each quiet slice inside echo, so it can be called many times
    // for one request. The first request without a reply ends the series.
    const std::optional<EchoReply> r = icmp.echo(address, kPingTimeoutMs, afterEach);
    if (afterEach) afterEach();
    if (!r) return;
    onReply(*r);
  }
}

void pingHosts(const std::vector<std::string>& addresses, const std::function<void(const EchoReply&)>& onReply,
               const std::function<void()>& afterEach) {
  using Clock = IcmpEcho::Clock;
  IcmpEcho icmp;
  if (icmp.mode() == EchoMode::none) return;
  std::vector<std::uint32_t> answering;  // the addresses whose series goes on
  for (const std::string& a : addresses) {
    in_addr to{};
    if (::inet_pton(AF_INET, a.c_str(), &to) != 1) continue;
    // Comparing the parsed addresses keeps a repeated one from being pinged twice in a round.
    if (std::find(answering.begin(), answering.end(), to.s_addr) == answering.end()) answering.push_back(to.s_addr);
  }
  for (int round = 0; round < kPingRequests && !answering.empty(); ++round) {
    icmp.discardPending();
    struct Sent {
      std::uint32_t to;
      Clock::time_point at;
    };
    std::unordered_map<unsigned short, Sent> waiting;
    for (const std::uint32_t to : answering) {
      const Clock::time_point at = Clock::now();
      if (const std::optional<unsigned short> seq = icmp.send(to)) waiting.emplace(*seq, Sent{to, at});
    }
    // The list is rebuilt from the replies: an address whose send failed or whose reply misses the
    // deadline gets no further round.
    answering.clear();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kPingTimeoutMs);
    while (!waiting.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      const int read = icmp.receive(static_cast<int>(std::min<long long>(left, kSliceMs)), [&](const IcmpEcho::Arrival& a) {
        const auto it = waiting.find(a.sequence);
        if (it == waiting.end() || it->second.to != a.from) return;
        onReply(EchoReply{dotted(a.from), msBetween(it->second.at, a.at)});
        answering.push_back(a.from);
        // With the entry gone, a duplicate reply finds nothing and is not reported again, and the
        // round ends early once every request has been answered.
        waiting.erase(it);
      });
      if (read == 0 && afterEach) afterEach();
    }
    if (afterEach) afterEach();
  }
}

}  // namespace lobby
