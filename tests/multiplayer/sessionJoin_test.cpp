#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/icmpEcho.h"
#include "multiplayer/sessionJoin.h"

// Everything here stays on loopback.
using namespace lobby;

namespace {

// ---- The rows of a collection ----

struct ReplyCase {
  const char* what;
  std::vector<std::string> datagrams;
  std::vector<SessionRow> rows;
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, GiveOneRowPerHostAddress) {
  SessionTable table;
  for (const std::string& d : GetParam().datagrams) table.add(d);
  EXPECT_EQ(table.rows(), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Replies,
    ::testing::Values(
        ReplyCase{"a host's reply",
                  {"vxSession,office, test room, 4,1, 10.0.0.5, open"},
                  {{"1", "office", "test room", "1/4", "999", "10.0.0.5", "open"}}},
        ReplyCase{"a blank map is unknown",
                  {"vxSession,office,   , 8,2, 10.0.0.5, loading"},
                  {{"1", "office", "unknown", "2/8", "999", "10.0.0.5", "loading"}}},
        ReplyCase{"fewer than six commas",
                  {"vxSession,office, test room, 4,1, 10.0.0.5"},
                  {}},
        ReplyCase{"the marker only counts before the first comma",
                  {"hello,vxSession, test room, 4,1, 10.0.0.5, open", "xvxSessionx,b, m, 2,1, 10.0.0.6, open"},
                  {{"1", "b", "m", "1/2", "999", "10.0.0.6", "open"}}},
        ReplyCase{"a second reply from one address, blanks after it or not",
                  {"vxSession,a, m, 4,1, 10.0.0.5, open", "vxSession,b, m, 4,2, 10.0.0.5 , running",
                   "vxSession,c, m, 4,3, 10.0.0.7, open"},
                  {{"1", "a", "m", "1/4", "999", "10.0.0.5", "open"}, {"2", "c", "m", "3/4", "999", "10.0.0.7", "open"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Replies, PingReachesEveryRowOfItsAddress) {
  SessionTable table;
  table.add("vxSession,a, m, 4,1, 10.0.0.5 , open");
  table.add("vxSession,b, m, 4,1, 10.0.0.6, open");
  table.setPing("10.0.0.5", 12);
  EXPECT_EQ(table.rows()[0].ping, "12ms");
  EXPECT_EQ(table.rows()[1].ping, "999");
}

// ---- The receive loop ----

// Attempt k (from 1) delivers script[k-1] while the script lasts, then nothing.
struct Script {
  std::vector<std::optional<std::string>> items;
  size_t next = 0;
  std::optional<std::string> receive() { return next < items.size() ? items[next++] : std::nullopt; }
};

TEST(Collection, EndsAfterFourteenSilentAttemptsInARowAndProcessesEventsAfterEach) {
  struct Case {
    std::vector<std::optional<std::string>> script;
    int attempts;
    int handled;
  };
  const std::vector<Case> cases{
      {{}, 14, 0},
      {{"r1"}, 15, 1},
      // A reply after 13 silent attempts starts the count again.
      {{"r1", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "r2"},
       29, 2},
  };
  for (const Case& c : cases) {
    Script s{c.script};
    int handled = 0, pumped = 0;
    const int attempts = collectLoop([&] { return s.receive(); }, [&](const std::string&) { ++handled; }, [&] { ++pumped; });
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(pumped, c.attempts);
  }
}

// ---- The id polls ----

struct Polls {
  int idAfterWaits = -1;  // the id arrives during this wait (1-based), never when -1
  int waits = 0;
  std::vector<std::string> sent;
  std::vector<int> waited;
  int id = 0;
  int run() {
    return awaitPlayerId({[&](std::string_view l) { sent.emplace_back(l); },
                          [&](int ms) {
                            waited.push_back(ms);
                            if (++waits == idAfterWaits) id = 4;
                          },
                          [&] { return id; }});
  }
};

TEST(IdPolls, AnIdDuringTheLastWaitStillCounts) {
  Polls p;
  p.idAfterWaits = 1 + kIdPolls;  // the first wait is the 1 ms one
  EXPECT_EQ(p.run(), 4);
  EXPECT_EQ(p.sent.size(), 1u + kIdPolls);
  EXPECT_EQ(p.waited.front(), 1);
  EXPECT_EQ(p.waited.back(), 5);
}

TEST(IdPolls, StopAsSoonAsTheIdIsThereAndGiveUpAfterFiftyFive) {
  Polls early;
  early.idAfterWaits = 3;
  EXPECT_EQ(early.run(), 4);
  EXPECT_EQ(early.sent.size(), 3u);
  EXPECT_EQ(early.sent.front(), "vx_playerId");

  Polls never;
  EXPECT_EQ(never.run(), 0);
  EXPECT_EQ(never.sent.size(), 1u + kIdPolls);
}

TEST(EntryLines, CarryTheProfileInTheirOrder) {
  EXPECT_EQ(canEnterLine("joe", "0.1.0.0"), "vx_playerCanEnter joe,0.1.0.0");
  EXPECT_EQ(enterLine({"joe", 10, 20, 30, 2, 3}), "vx_playerEnter joe,10,20,30,2,3");
}

// ---- The discovery socket, on loopback ----

// A UDP socket of the test's own at 127.0.0.3, on a port of the system's choice.
struct LoopbackHost {
  LoopbackHost() {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7f000003);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~LoopbackHost() { ::close(fd); }
  // The next request and where it came from; answers it with each of the replies.
  std::string answer(const std::vector<std::string>& replies) {
    char buf[1024];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return {};
    for (const std::string& r : replies) {
      ::sendto(fd, r.data(), r.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
    return std::string(buf, static_cast<size_t>(n));
  }
  int fd = -1;
  int port = 0;
};

TEST(DiscoverySocket, SendsTheRequestToEveryDestinationAndReceivesRepliesCutAt576Bytes) {
  LoopbackHost host;
  // 127.0.0.4 has nobody listening; the request still counts as sent.
  UdpDiscovery d(host.port, {"127.0.0.4", "127.0.0.3"}, "127.0.0.2");
  ASSERT_TRUE(d.open());
  EXPECT_EQ(d.sendRequest().outcome, SendOutcome::sent);
  const std::string longReply = "vxSession,office, m, 8,1, 127.0.0.3, open" + std::string(700, 'x');
  EXPECT_EQ(host.answer({"   ", longReply}), "vxClSessionRequest");
  // A datagram of blanks is no reply; the next one is cut to the buffer.
  EXPECT_EQ(d.receive(1000), std::nullopt);
  const std::optional<std::string> got = d.receive(1000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), kReplyBufferBytes);
  EXPECT_EQ(got->substr(0, 20), longReply.substr(0, 20));
  EXPECT_EQ(d.receive(kReceiveTimeoutMs), std::nullopt);
}

TEST(DiscoverySocket, ASendThatLeftForNoDestinationSaysWhy) {
  UdpDiscovery d(2315, {"not an address"}, "127.0.0.2");
  ASSERT_TRUE(d.open());
  const SendResult r = d.sendRequest();
  EXPECT_EQ(r.outcome, SendOutcome::failed);
  EXPECT_FALSE(r.error.empty());
  // No route to a network is the one failure the player is told about; the others are logged.
  EXPECT_EQ(sendOutcomeFor(ENETUNREACH), SendOutcome::unreachable);
  EXPECT_EQ(sendOutcomeFor(EHOSTUNREACH), SendOutcome::unreachable);
  EXPECT_EQ(sendOutcomeFor(EACCES), SendOutcome::failed);
}

TEST(DiscoverySocket, DestinationsStartWithTheLimitedBroadcastAndNameEachOnce) {
  const std::vector<std::string> d = broadcastDestinations();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.front(), "255.255.255.255");
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_NE(d[i].rfind("127.", 0), 0u) << d[i];
    for (size_t j = i + 1; j < d.size(); ++j) EXPECT_NE(d[i], d[j]);
  }
}

// ---- ICMP echo ----

// Whether this process may have an echo socket: a datagram one where the group range allows our
// group, a raw one with the privilege for it.
bool echoAllowed() {
  std::ifstream range("/proc/sys/net/ipv4/ping_group_range");
  long lo = 1, hi = 0;
  range >> lo >> hi;
  const long gid = static_cast<long>(::getgid());
  if (lo <= gid && gid <= hi) return true;
  const int raw = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (raw < 0) return false;
  ::close(raw);
  return true;
}

TEST(Ping, LoopbackAnswersWhereTheSystemAllowsAnEchoAndElseKeepsNoTime) {
  IcmpEcho icmp;
  EXPECT_EQ(icmp.mode() != EchoMode::none, echoAllowed());
  std::vector<EchoReply> replies;
  int waits = 0;
  pingHost("127.0.0.1", [&](const EchoReply& r) { replies.push_back(r); }, [&] { ++waits; });
  SessionTable table;
  table.add("vxSession,a, m, 4,1, 127.0.0.1, open");
  for (const EchoReply& r : replies) table.setPing(r.source, r.ms);
  if (icmp.mode() == EchoMode::none) {
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(table.rows()[0].ping, "999");
  } else {
    ASSERT_EQ(replies.size(), static_cast<size_t>(kPingRequests));
    for (const EchoReply& r : replies) {
      EXPECT_EQ(r.source, "127.0.0.1");
      EXPECT_GE(r.ms, 0);
      EXPECT_LT(r.ms, kPingTimeoutMs);
    }
    EXPECT_EQ(table.rows()[0].ping, std::to_string(replies.back().ms) + "ms");
  }
  EXPECT_GE(waits, kPingRequests);
}

TEST(Ping, AnAddressThatIsNoneGetsNoEcho) {
  IcmpEcho icmp;
  EXPECT_EQ(icmp.echo("1.2.3", 50), std::nullopt);
}

}  // namespace
