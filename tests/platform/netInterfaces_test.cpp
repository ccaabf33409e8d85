#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/netInterfaces.h"

using namespace platform;

namespace {

// ---- Text ----

TEST(Ipv4Text, FourDecimalPartsAndNothingElse) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view text;
    std::optional<std::uint32_t> address;
  } cases[] = {
      {"0.0.0.0", 0u},
      {"1.2.3.4", 0x01020304u},
      {"127.0.0.1", 0x7F000001u},
      {"192.168.0.255", 0xC0A800FFu},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"", std::nullopt},
      {"1.2.3", std::nullopt},  // a short form some parsers read as 1.2.0.3
      {"127.1", std::nullopt},
      {"1", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"256.0.0.1", std::nullopt},
      {"1.2.3.256", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {"1.2.3.4\n", std::nullopt},
      {"01.2.3.4", std::nullopt},  // octal to some, decimal to others
      {"0x7f.0.0.1", std::nullopt},
      {"1..2.3", std::nullopt},
      {".1.2.3", std::nullopt},
      {"1.2.3.", std::nullopt},
      {"1.2.3.-4", std::nullopt},
      {"+1.2.3.4", std::nullopt},
      {"a.b.c.d", std::nullopt},
      {"::ffff:1.2.3.4", std::nullopt},
      {"1.2.3.4\0.5"sv, std::nullopt},  // only the part before the NUL is an address
      {std::string_view("1.2.3.45", 7), 0x01020304u},  // a view ends where it ends
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseIpv4(c.text), c.address) << '"' << c.text << '"';
    if (c.address) {
      EXPECT_EQ(ipv4Text(*c.address), std::string(c.text));
    }
  }
}

// ---- The interfaces ----

std::string describe(const InterfaceAddress& a) {
  std::ostringstream out;
  out << a.interface << ' ' << ipv4Text(a.address) << '/' << ipv4Text(a.netmask) << " brd "
      << (a.broadcast ? ipv4Text(*a.broadcast) : "-") << (a.up ? " up" : "") << (a.loopback ? " loopback" : "")
      << (a.canBroadcast ? " broadcast" : "");
  return out.str();
}

TEST(Ipv4Addresses, TheLoopbackSubnetHasItsBroadcastAddress) {
  const std::vector<InterfaceAddress> all = ipv4Addresses();
  const InterfaceAddress* lo = nullptr;
  for (const InterfaceAddress& a : all) {
    if (a.address == 0x7F000001u) lo = &a;
  }
  ASSERT_NE(lo, nullptr);
  // The system gives the loopback address no broadcast address; the subnet's is 127.255.255.255.
  EXPECT_EQ(describe(*lo), "lo 127.0.0.1/255.0.0.0 brd 127.255.255.255 up loopback");
  EXPECT_EQ(lo->index, ::if_nametoindex("lo"));
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1].index, all[i].index) << describe(all[i]);
}

// The network namespace a child process makes for itself (root in a user namespace of its own where
// it is not root here): the interfaces and addresses the commands make, as ipv4Addresses lists them,
// one line each, after the interface's index. None when such a namespace or the commands are not to
// be had here.
std::optional<std::vector<std::string>> listedInNamespace(const std::string& commands) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(out[0]);
    if (::unshare(CLONE_NEWNET) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) ::_exit(77);
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    const std::string quiet = "(" + commands + ") >/dev/null 2>&1";
    if (std::system(quiet.c_str()) != 0) ::_exit(77);
    std::string lines;
    for (const InterfaceAddress& a : ipv4Addresses()) {
      lines += std::to_string(a.index) + ' ' + describe(a) +
               (a.index == ::if_nametoindex(a.interface.c_str()) ? "" : " (not the interface's index)") + "\n";
    }
    const bool written = ::write(out[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(out[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::vector<std::string> lines;
  std::istringstream in(got);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The C library gives one field for an address's broadcast address and its point-to-point peer, and
// fills it with the address itself where the system gave neither: each of these is an address a
// machine may have, and each once came out wrong.
TEST(Ipv4Addresses, EachAddressHasItsSubnetsBroadcastAddress) {
  const std::optional<std::vector<std::string>> listed = listedInNamespace(
      "ip link set lo up && ip link add v0 type veth peer name v1 && ip link set v0 up && "
      "ip addr add 10.1.0.1/24 dev v0 && "                     // a subnet without a broadcast address given
      "ip addr add 10.2.0.1/16 brd + dev v0 label v0:x && "    // a labelled one
      "ip addr add 10.3.0.1 peer 10.3.0.2 dev v0 && "          // a peer, no subnet
      "ip addr add 10.6.0.1/24 brd 10.6.0.77 dev v0 && "       // a broadcast address of its own
      "ip addr add 10.4.0.1/8 brd + dev v1");                  // on an interface that is down
  if (!listed) GTEST_SKIP() << "no network namespace of our own here";
  // The cable's other end is down, so v0 has no carrier: it is up all the same, as the player set it.
  const std::map<std::string, std::vector<std::string>> expected{
      {"lo", {"lo 127.0.0.1/255.0.0.0 brd 127.255.255.255 up loopback"}},
      {"v0",
       {"v0 10.1.0.1/255.255.255.0 brd 10.1.0.255 up broadcast", "v0 10.2.0.1/255.255.0.0 brd 10.2.255.255 up broadcast",
        "v0 10.3.0.1/255.255.255.255 brd 10.3.0.1 up broadcast", "v0 10.6.0.1/255.255.255.0 brd 10.6.0.77 up broadcast"}},
      {"v1", {"v1 10.4.0.1/255.0.0.0 brd 10.255.255.255 broadcast"}}};
  std::map<std::string, std::vector<std::string>> got;
  unsigned lastIndex = 0;
  for (const std::string& line : *listed) {
    const size_t space = line.find(' ');
    const unsigned index = static_cast<unsigned>(std::stoul(line.substr(0, space)));
    const std::string rest = line.substr(space + 1);
    // The interfaces come in the order of their indexes, which the system chose for the two ends.
    EXPECT_GE(index, lastIndex) << rest;
    lastIndex = index;
    got[rest.substr(0, rest.find(' '))].push_back(rest);
  }
  EXPECT_EQ(got, expected);
}

}  // namespace
