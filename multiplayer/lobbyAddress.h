#pragma once
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "multiplayer/lobbyProtocol.h"

// How the lobby's peers are told apart and where its sockets live.
namespace lobby {

inline constexpr int kConnectTimeoutMs = 3000;

// The dotted IPv4 text of an address, an IPv4-mapped IPv6 address unwrapped ("::ffff:a.b.c.d" gives
// "a.b.c.d"); empty for anything that is not IPv4. Peers are told apart by this text alone.
std::string plainAddress(const sockaddr* address);
// The machine's own address: the first IPv4 address, not a loopback one, of an interface that is up;
// "127.0.0.1" when there is none.
std::string readOwnIp();

// Where our lobby sockets live. Every peer listens on the same port, so the port of our server is also
// the port every message goes to. Tests give each peer a loopback address of its own (127.0.0.2,
// 127.0.0.3, ...) so that, as on a LAN, each is known by its address; empty means every IPv4 address
// for a server and the system's choice for a send.
struct Endpoint {
  int port = kDefaultPort;
  std::string localAddress;
  int connectTimeoutMs = kConnectTimeoutMs;
};

// The address of dotted IPv4 text, in host order (platform::parseIpv4: four decimal parts, nothing
// around them); none for anything else.
std::optional<std::uint32_t> parseIpv4(std::string_view text);
// The system's socket address of an IPv4 address in host order and a port.
sockaddr_in socketAddress(std::uint32_t ip, int port);

}  // namespace lobby
