#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// ICMP echo for the ping column of the session list. A datagram ICMP socket needs no privilege where
// the system lets the user's group have one (net.ipv4.ping_group_range); else a raw socket, which needs
// CAP_NET_RAW; else there is no echo at all and the hosts keep their "999".
namespace lobby {

inline constexpr int kPingTimeoutMs = 500;
inline constexpr int kPingRequests = 3;

enum class EchoMode { datagram, raw, none };

struct EchoReply {
  std::string source;  // dotted IPv4
  int ms = 0;          // there and back
};

class IcmpEcho {
 public:
  IcmpEcho();
  ~IcmpEcho();
  IcmpEcho(const IcmpEcho&) = delete;
  IcmpEcho& operator=(const IcmpEcho&) = delete;

  EchoMode mode() const { return mode_; }
  // One echo request to a dotted IPv4 address and the wait for its reply, at most timeoutMs;
  // `whileWaiting` runs every few milliseconds meanwhile (the window processes its events there).
  // nullopt on time-out, on a failure, or without a socket.
  std::optional<EchoReply> echo(const std::string& address, int timeoutMs,
                                const std::function<void()>& whileWaiting = {});

  // The parts of an echo, for many at once.
  using Clock = std::chrono::steady_clock;
  struct Arrival {
    std::uint32_t from = 0;  // network order, as in_addr
    unsigned short sequence = 0;
    Clock::time_point at;
  };
  // Sends one echo request to an IPv4 address (network order); its sequence number, or nullopt when
  // it could not be sent.
  std::optional<unsigned short> send(std::uint32_t to);
  // Waits at most timeoutMs for the socket to hold something, then hands every echo reply of ours
  // queued on it to `onArrival`. Returns the number of datagrams read, ours or not: 0 when the wait
  // passed in silence.
  int receive(int timeoutMs, const std::function<void(const Arrival&)>& onArrival);
  // Drops what is queued: replies to earlier requests that came too late are no answer to later ones.
  void discardPending();

 private:
  int fd_ = -1;
  EchoMode mode_ = EchoMode::none;
  unsigned short id_ = 0;
  unsigned short sequence_ = 0;
};

// Up to kPingRequests echo requests to one address, one after the other, each waiting at most
// kPingTimeoutMs; the first that gets no reply ends the series. Each reply is handed to `onReply`;
// `afterEach` runs after every request.
void pingHost(const std::string& address, const std::function<void(const EchoReply&)>& onReply,
              const std::function<void()>& afterEach = {});

// The same series for every address at once, in rounds: each round sends one request to each address
// still in its series and waits at most kPingTimeoutMs for their replies, so the whole takes at most
// kPingRequests * kPingTimeoutMs however many addresses there are. Each address is pinged as one
// series, once however often it is named; an address that is none is left out. `afterEach` runs after
// every round and every few milliseconds while a round waits.
void pingHosts(const std::vector<std::string>& addresses, const std::function<void(const EchoReply&)>& onReply,
               const std::function<void()>& afterEach = {});

}  // namespace lobby
