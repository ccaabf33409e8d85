#include "platform/netInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

std::uint32_t hostOrder(const sockaddr* a) {
  return ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr);
}

// The C library hands over one field for an address's broadcast address and its point-to-point peer,
// and, where the system gave neither, the address itself. Only a broadcast address the system gave
// counts: one that is the address itself is none, and an address without a subnet (/32) has a peer
// at most. Where there is none, the subnet's is the address with every host bit set.
std::optional<std::uint32_t> broadcastOf(const ifaddrs& a, std::uint32_t address) {
  if (!a.ifa_netmask || a.ifa_netmask->sa_family != AF_INET) return std::nullopt;
  const std::uint32_t netmask = hostOrder(a.ifa_netmask);
  if (a.ifa_broadaddr && a.ifa_broadaddr->sa_family == AF_INET && netmask != 0xFFFFFFFFu) {
    const std::uint32_t given = hostOrder(a.ifa_broadaddr);
    if (given != address) return given;
  }
  return address | ~netmask;
}

}  // namespace

std::vector<InterfaceAddress> ipv4Addresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  // The links come first, in the system's order, each once; then the addresses, each under the name
  // of its link or of one of its labels.
  std::vector<std::pair<std::string, unsigned>> links;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET) continue;
    links.emplace_back(a->ifa_name, static_cast<unsigned>(reinterpret_cast<const sockaddr_ll*>(a->ifa_addr)->sll_ifindex));
  }
  std::vector<std::pair<size_t, InterfaceAddress>> found;  // (the link's place, the address)
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    InterfaceAddress e;
    e.interface = a->ifa_name;
    e.interface = e.interface.substr(0, e.interface.find(':'));
    e.address = hostOrder(a->ifa_addr);
    e.netmask = a->ifa_netmask && a->ifa_netmask->sa_family == AF_INET ? hostOrder(a->ifa_netmask) : 0;
    e.broadcast = broadcastOf(*a, e.address);
    e.up = (a->ifa_flags & IFF_UP) != 0;
    e.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    e.canBroadcast = (a->ifa_flags & IFF_BROADCAST) != 0;
    const auto link = std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.first == e.interface; });
    if (link != links.end()) {
      e.index = link->second;
    } else {
      e.index = ::if_nametoindex(e.interface.c_str());
    }
    found.emplace_back(static_cast<size_t>(link - links.begin()), std::move(e));
  }
  ::freeifaddrs(list);
  std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<InterfaceAddress> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

std::optional<std::uint32_t> parseIpv4(std::string_view text) {
  // The system's parser reads a C string: a text with a NUL inside must not pass as its front part.
  if (text.empty() || text.size() > 15 || text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string z(text);
  in_addr a{};
  if (::inet_pton(AF_INET, z.c_str(), &a) != 1) return std::nullopt;
  return ntohl(a.s_addr);
}

std::string ipv4Text(std::uint32_t address) {
  in_addr a{};
  a.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

std::optional<std::uint32_t> ipv4Of(const sockaddr* address) {
  if (!address) return std::nullopt;
  if (address->sa_family == AF_INET) return hostOrder(address);
  if (address->sa_family == AF_INET6) {
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (!IN6_IS_ADDR_V4MAPPED(&a)) return std::nullopt;
    std::uint32_t v4 = 0;
    std::memcpy(&v4, a.s6_addr + 12, sizeof v4);
    return ntohl(v4);
  }
  return std::nullopt;
}

sockaddr_in socketAddress(std::uint32_t address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

}  // namespace platform
