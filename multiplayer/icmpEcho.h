#pragma once
#include <functional>
#include <optional>
#include <string>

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

}  // namespace lobby
