#pragma once
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The machine's IPv4 addresses and the text of an IPv4 address, from the C library alone: the menu
// needs no more of a network stack than this and a datagram socket (udpSocket.h) until the LAN is used.
// Addresses are in host order throughout.
namespace platform {

// One IPv4 address of a network interface, with the interface's state.
struct InterfaceAddress {
  std::string interface;  // its name, without an address label ("eth0" for "eth0:1")
  unsigned index = 0;     // the interface's index
  std::uint32_t address = 0;
  std::uint32_t netmask = 0;
  // The subnet's broadcast address: the one the interface was given, else the address with every
  // host bit set (an address without a subnet, /32, is its own). None without a netmask.
  std::optional<std::uint32_t> broadcast;
  bool up = false;
  bool loopback = false;
  bool canBroadcast = false;
};

// Every IPv4 address of every interface: the interfaces in the system's order (by index), each one's
// addresses in the order the system lists them. Empty when the system cannot list them.
std::vector<InterfaceAddress> ipv4Addresses();

// The address of dotted IPv4 text: exactly four decimal parts 0 to 255, without leading zeros, signs
// or blanks; none for anything else.
std::optional<std::uint32_t> parseIpv4(std::string_view text);
// The dotted text of an address ("a.b.c.d").
std::string ipv4Text(std::uint32_t address);
// The IPv4 address of a socket address: an IPv4 one, or an IPv4-mapped IPv6 one (::ffff:a.b.c.d);
// none for anything else.
std::optional<std::uint32_t> ipv4Of(const sockaddr* address);

inline bool isLoopbackIpv4(std::uint32_t address) { return (address >> 24) == 127; }
inline bool isMulticastIpv4(std::uint32_t address) { return (address >> 28) == 0xE; }
inline constexpr std::uint32_t kLimitedBroadcastIpv4 = 0xFFFFFFFFu;

// The system's socket address of an address and a port.
sockaddr_in socketAddress(std::uint32_t address, int port);

}  // namespace platform
