#include <gtest/gtest.h>

#include <net/if.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/netInterfaces.h"
#include "platform/udpSocket.h"
#include "testSupport.h"

// Every datagram here goes to an address in 127.0.0.0/8.
using namespace platform;

namespace {

std::uint32_t ip(const char* text) {
  return parseIpv4(text).value();
}

// Reads what reaches the socket, as the event loop reports it.
struct Inbox {
  explicit Inbox(UdpSocket& s) : socket(s) {
    QObject::connect(&socket, &UdpSocket::readyRead, [this] {
      while (std::optional<Datagram> d = socket.receive(maxBytes)) got.push_back(std::move(*d));
    });
  }
  bool waitForCount(size_t n) {
    return waitFor([&] { return got.size() >= n; });
  }
  UdpSocket& socket;
  size_t maxBytes = 64;
  std::vector<Datagram> got;
};

TEST(UdpSocket, ADatagramSaysWhoSentItAndWhereTo) {
  const unsigned lo = ::if_nametoindex("lo");
  // The receiver's address, where the datagram is sent to.
  const struct {
    const char* bound;
    const char* to;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"0.0.0.0", "127.0.0.1"},
      {"0.0.0.0", "127.0.0.9"},
      // The loopback subnet's broadcast: the destination is the broadcast address, not ours.
      {"0.0.0.0", "127.255.255.255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bound) + " <- " + c.to);
    UdpSocket receiver;
    ASSERT_TRUE(receiver.bind(ip(c.bound), 0)) << receiver.errorString();
    ASSERT_NE(receiver.localPort(), 0);
    Inbox inbox(receiver);
    UdpSocket sender;
    ASSERT_TRUE(sender.bind(ip("127.0.0.2"), 0)) << sender.errorString();
    ASSERT_TRUE(sender.send("hello", ip(c.to), receiver.localPort())) << sender.errorString();
    ASSERT_TRUE(inbox.waitForCount(1));
    const Datagram& d = inbox.got[0];
    EXPECT_EQ(d.data, "hello");
    EXPECT_FALSE(d.truncated);
    EXPECT_EQ(ipv4Text(d.sender), "127.0.0.2");
    EXPECT_EQ(d.senderPort, sender.localPort());
    ASSERT_TRUE(d.destination);
    EXPECT_EQ(ipv4Text(*d.destination), c.to);
    EXPECT_EQ(d.interfaceIndex, lo);
  }
}

// An empty datagram is one, and a longer one than the read asks for is cut and says so: neither
// ends the reading or runs into the next.
TEST(UdpSocket, EmptyAndOverlongDatagramsAreReadInTurn) {
  UdpSocket receiver;
  ASSERT_TRUE(receiver.bind(ip("127.0.0.1"), 0));
  Inbox inbox(receiver);
  inbox.maxBytes = 8;
  UdpSocket sender;
  ASSERT_TRUE(sender.bind(ip("127.0.0.2"), 0));
  for (const std::string& bytes : {std::string(), std::string("0123456789"), std::string("01234567"), std::string("x")}) {
    ASSERT_TRUE(sender.send(bytes, ip("127.0.0.1"), receiver.localPort())) << sender.errorString();
  }
  ASSERT_TRUE(inbox.waitForCount(4));
  ASSERT_EQ(inbox.got.size(), 4u);
  const std::vector<std::pair<std::string, bool>> expected{{"", false}, {"01234567", true}, {"01234567", false}, {"x", false}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(inbox.got[i].data, expected[i].first) << i;
    EXPECT_EQ(inbox.got[i].truncated, expected[i].second) << i;
    EXPECT_EQ(ipv4Text(inbox.got[i].sender), "127.0.0.2") << i;
  }
  EXPECT_FALSE(receiver.receive(8));
}

// A reader may take one datagram a turn: the rest are announced again until every one is read.
TEST(UdpSocket, DatagramsLeftUnreadAreAnnouncedAgain) {
  UdpSocket receiver;
  ASSERT_TRUE(receiver.bind(ip("127.0.0.1"), 0));
  std::vector<std::string> got;
  QObject::connect(&receiver, &UdpSocket::readyRead, [&] {
    if (std::optional<Datagram> d = receiver.receive(16)) got.push_back(d->data);
  });
  UdpSocket sender;
  ASSERT_TRUE(sender.bind(ip("127.0.0.2"), 0));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(sender.send(std::to_string(i), ip("127.0.0.1"), receiver.localPort()));
  ASSERT_TRUE(waitFor([&] { return got.size() == 5; })) << got.size();
  EXPECT_EQ(got, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST(UdpSocket, FailuresSayWhatWentWrong) {
  UdpSocket held;
  ASSERT_TRUE(held.bind(ip("127.0.0.1"), 0));
  // Nobody shares a port: a second socket cannot bind it, not even on every address.
  for (const char* address : {"127.0.0.1", "0.0.0.0"}) {
    UdpSocket second;
    EXPECT_FALSE(second.bind(ip(address), held.localPort())) << address;
    EXPECT_EQ(second.errorString(), "The bound address is already in use") << address;
    EXPECT_FALSE(second.isBound());
    EXPECT_EQ(second.localPort(), 0);
  }
  // An address that is not ours (a documentation network's; only bound, never sent to).
  UdpSocket elsewhere;
  EXPECT_FALSE(elsewhere.bind(ip("198.51.100.254"), 0));
  EXPECT_EQ(elsewhere.errorString(), "The address is not available");
  // More than a datagram holds.
  EXPECT_FALSE(held.send(std::string(70000, 'x'), ip("127.0.0.1"), held.localPort()));
  EXPECT_EQ(held.errorString(), "Datagram was too large to send");
}

TEST(UdpSocket, AClosedSocketGivesItsPortBack) {
  UdpSocket first;
  ASSERT_TRUE(first.bind(ip("127.0.0.1"), 0));
  const int port = first.localPort();
  first.close();
  EXPECT_FALSE(first.isBound());
  EXPECT_EQ(first.localPort(), 0);
  EXPECT_FALSE(first.receive(8));
  UdpSocket second;
  EXPECT_TRUE(second.bind(ip("127.0.0.1"), port)) << second.errorString();
  // Binding again starts afresh: the socket holds the new port only.
  ASSERT_TRUE(first.bind(ip("127.0.0.1"), 0));
  EXPECT_NE(first.localPort(), port);
}

}  // namespace
