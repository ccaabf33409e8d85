#include "multiplayer/lobbyAddress.h"

#include "platform/netInterfaces.h"

namespace lobby {

std::string plainAddress(const sockaddr* address) {
  const std::optional<std::uint32_t> v4 = platform::ipv4Of(address);
  return v4 ? platform::ipv4Text(*v4) : std::string();
}

std::string readOwnIp() {
  for (const platform::InterfaceAddress& a : platform::ipv4Addresses()) {
    if (a.up && !a.loopback && !platform::isLoopbackIpv4(a.address)) return platform::ipv4Text(a.address);
  }
  return "127.0.0.1";
}

std::optional<std::uint32_t> parseIpv4(std::string_view text) {
  return platform::parseIpv4(text);
}

sockaddr_in socketAddress(std::uint32_t ip, int port) {
  return platform::socketAddress(ip, port);
}

}  // namespace lobby
