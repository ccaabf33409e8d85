/*
 * Checks the client's way into a LAN session one stage at a time: turning reply datagrams into
 * table rows, bounding the collection, polling for an id, building the entry lines, and the UDP
 * and ICMP sockets below them. The loop and poll tests pass callbacks in place of sockets, clock
 * and waits, so their counts are exact and take no real time. The discovery socket needs the order
 * open, sendRequest, receive. The ping tests accept either outcome, an echo or none, since
 * permission for it depends on the machine.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "multiplayer/icmpEcho.h"
#include "multiplayer/sessionJoin.h"
#include "testPeers.h"

// Everything here stays on loopback.
using namespace lobby;

namespace {

// ---- The rows of a collection ----

struct ReplyCase {
  const char* what;
  std::vector<std::string> datagrams;
  // Columns in order: row number, session, map, players, ping, address, status. The datagram gives
  // the player limit first, so its 4,1 becomes 1/4; the ping stays 999 until an echo sets it.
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

// The first reply names its address with a blank behind it, yet the ping given for the trimmed
// address must find that row. The other row keeps 999.
TEST(Replies, PingReachesEveryRowOfItsAddress) {
  SessionTable table;
  table.add("vxSession,a, m, 4,1, 10.0.0.5 , open");
  table.add("vxSession,b, m, 4,1, 10.0.0.6, open");
  table.setPing("10.0.0.5", 12);
  EXPECT_EQ(table.rows()[0].ping, "12ms");
  EXPECT_EQ(table.rows()[1].ping, "999");
}

// A host is known by its replies' source as well as by the address it names; the row shows the
// address of its first reply.
struct SourcedCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> replies;  // source, datagram
  std::vector<std::string> shownAddresses;
};

TEST(Replies, OneRowPerHostBySourceOrNamedAddress) {
  const std::vector<SourcedCase> cases{
      // The limited broadcast names an address of the interface it came in by, the subnet's
      // broadcast that subnet's: one host, one route back to us.
      {"one host heard by the limited and by the subnet broadcast",
       {{"10.0.0.5", "vxSession,a, m, 4,1, 10.0.1.5, open"}, {"10.0.0.5", "vxSession,a, m, 4,1, 10.0.0.5, open"}},
       {"10.0.1.5"}},
      {"another source naming a listed address",
       {{"10.0.0.5", "vxSession,a, m, 4,1, 10.0.0.5, open"}, {"10.0.0.6", "vxSession,b, m, 4,1, 10.0.0.5, open"}},
       {"10.0.0.5"}},
      {"a reply naming another address than its source, then one from that address",
       {{"10.0.0.5", "vxSession,a, m, 4,1, 172.16.0.5, open"}, {"172.16.0.5", "vxSession,a, m, 4,1, 172.16.0.5, open"}},
       {"172.16.0.5"}},
      {"two hosts", {{"10.0.0.5", "vxSession,a, m, 4,1, 10.0.0.5, open"}, {"10.0.0.6", "vxSession,b, m, 4,1, 10.0.0.6, open"}},
       {"10.0.0.5", "10.0.0.6"}},
      // Nothing in the replies says it is one machine.
      {"a host on two networks we share, answering on each",
       {{"10.0.0.5", "vxSession,a, m, 4,1, 10.0.0.5, open"}, {"192.168.1.5", "vxSession,a, m, 4,1, 192.168.1.5, open"}},
       {"10.0.0.5", "192.168.1.5"}},
      {"a datagram that is no reply does not count for its source",
       {{"10.0.0.5", "hello"}, {"10.0.0.5", "vxSession,a, m, 4,1, 10.0.0.5, open"}},
       {"10.0.0.5"}},
  };
  for (const SourcedCase& c : cases) {
    SessionTable table;
    for (const auto& [source, datagram] : c.replies) table.add(datagram, source);
    std::vector<std::string> shown;
    for (const SessionRow& row : table.rows()) shown.push_back(row.ip);
    EXPECT_EQ(shown, c.shownAddresses) << c.what;
  }
}

TEST(Replies, AtMostTheRowLimitAndEachPingInTheRowOfItsAddress) {
  SessionTable table;
  auto reply = [](size_t k) {
    const std::string address = "10.1." + std::to_string(k / 250) + "." + std::to_string(1 + k % 250);
    return std::pair{address, "vxSession,s" + std::to_string(k) + ", m, 8,1, " + address + " , open"};
  };
  for (size_t k = 0; k < 2 * kMaxSessionRows; ++k) {
    const auto [source, datagram] = reply(k);
    EXPECT_EQ(table.add(datagram, source) != nullptr, k < kMaxSessionRows) << k;
  }
  EXPECT_TRUE(table.full());
  ASSERT_EQ(table.rows().size(), kMaxSessionRows);
  const std::vector<std::string> addresses = table.addresses();
  ASSERT_EQ(addresses.size(), kMaxSessionRows);
  EXPECT_EQ(addresses[1], reply(1).first);  // blanks trimmed
  // The result is the zero-based index of the row that took the ping, not the number in its first
  // column: index 1 is the row numbered 2.
  EXPECT_EQ(table.setPing(reply(1).first, 4), std::optional<size_t>(1));
  EXPECT_EQ(table.rows()[1].ping, "4ms");
  EXPECT_EQ(table.rows()[0].ping, "999");
  EXPECT_EQ(table.setPing(reply(kMaxSessionRows).first, 4), std::nullopt);  // never listed

  // Clearing must forget the known sources and addresses along with the rows, or the first host
  // would be refused here as a duplicate.
  table.clear();
  EXPECT_NE(table.add(reply(0).second, reply(0).first), nullptr);
}

// ---- The receive loop ----

// Attempt k (from 1) delivers script[k-1] while the script lasts, then nothing.
struct Script {
  std::vector<std::optional<std::string>> items;
  size_t next = 0;
  std::optional<Datagram> receive() {
    if (next >= items.size()) return std::nullopt;
    const std::optional<std::string>& item = items[next++];
    return item ? std::optional<Datagram>(Datagram{*item, "10.0.0.5"}) : std::nullopt;
  }
};

// Attempts are the replies plus the silent ones: one reply gives 1 + 14 = 15, and the third script
// gives 1 + 13 + 1 + 14 = 29. A counter that r2 did not reset would stop at attempt 16.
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
    const int attempts = collectLoop(
        [&] { return s.receive(); },
        [&](const Datagram&) {
          ++handled;
          return true;
        },
        [&] { ++pumped; });
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(pumped, c.attempts);
  }
}

TEST(Collection, EndsAtItsTimeBoundOrWithAFullListHoweverTheRepliesKeepComing) {
  struct Case {
    const char* what;
    int msPerAttempt;  // on the test's clock
    int fullAfter;     // replies until the list is full; 0 for never
    int attempts;
  };
  // The clock moves only inside receive, so attempt n ends at n times msPerAttempt, and the loop
  // stops at the first n that reaches kCollectMaxMs. For 7 ms that is the bound divided by 7 and
  // rounded up, which adding 6 before the integer division does.
  const std::vector<Case> cases{
      {"a reply every millisecond", 1, 0, kCollectMaxMs},
      {"a reply every 25 ms", 25, 0, kCollectMaxMs / 25},
      {"a reply every 7 ms", 7, 0, (kCollectMaxMs + 6) / 7},
      {"the list full after 5 replies", 1, 5, 5},
  };
  for (const Case& c : cases) {
    std::int64_t now = 0;
    int handled = 0;
    // The receiver never falls silent, so only the time bound or the handler can end this loop.
    // The empty third argument stands for no event processing.
    const int attempts = collectLoop(
        [&] {
          now += c.msPerAttempt;
          return std::optional<Datagram>(Datagram{"r", "10.0.0.5"});
        },
        [&](const Datagram&) { return ++handled != c.fullAfter; },
        {}, [&] { return now; });
    EXPECT_EQ(attempts, c.attempts) << c.what;
    EXPECT_EQ(handled, c.attempts) << c.what;
  }
}

// ---- The id polls ----

struct Polls {
  int idAfterWaits = -1;  // the id arrives during this wait (1-based), never when -1
  int waits = 0;
  std::vector<std::string> sent;
  std::vector<int> waited;
  int id = 0;
  // Hands awaitPlayerId its three callbacks: send a line, wait some milliseconds, read the id. The
  // id changes only inside a wait, so the result shows whether it is read again afterwards.
  int run() {
    return awaitPlayerId({[&](std::string_view l) { sent.emplace_back(l); },
                          [&](int ms) {
                            waited.push_back(ms);
                            if (++waits == idAfterWaits) id = 4;
                          },
                          [&] { return id; }});
  }
};

// The id arrives in the very last of the 1 + kIdPolls waits, so giving up without one more look at
// it would return 0.
TEST(IdPolls, AnIdDuringTheLastWaitStillCounts) {
  Polls p;
  p.idAfterWaits = 1 + kIdPolls;  // the first wait is the 1 ms one
  EXPECT_EQ(p.run(), 4);
  EXPECT_EQ(p.sent.size(), 1u + kIdPolls);
  EXPECT_EQ(p.waited.front(), 1);
  EXPECT_EQ(p.waited.back(), 5);
}

// An id during the third wait means three requests and no fourth. Without an id the result is 0,
// the same value that stands for no id yet.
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
  const std::optional<Datagram> got = d.receive(1000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes.size(), kReplyBufferBytes);
  EXPECT_EQ(got->bytes.substr(0, 20), longReply.substr(0, 20));
  EXPECT_EQ(got->source, "127.0.0.3");
  // The cut-off rest is gone: a datagram socket drops what did not fit and does not deliver it as
  // a next datagram.
  EXPECT_EQ(d.receive(kReceiveTimeoutMs), std::nullopt);
}

// The late and fresh replies differ for the socket only in the endpoint they are sent to. late 2
// goes to the endpoint of the first request before fresh goes to that of the second; if both
// requests left from one port, receive would return late 2 first.
TEST(DiscoverySocket, AReplyToTheLastRequestNeverReachesTheNextCollection) {
  LoopbackHost host;
  UdpDiscovery d(host.port, {"127.0.0.3"}, "127.0.0.2");
  ASSERT_TRUE(d.open());
  ASSERT_EQ(d.sendRequest().outcome, SendOutcome::sent);
  const auto [request1, from1] = host.take();
  ASSERT_EQ(request1, "vxClSessionRequest");
  EXPECT_EQ(d.receive(kReceiveTimeoutMs), std::nullopt);  // the collection ended in silence
  // The host answers late: one reply is there before the next request, one comes after it.
  host.send(from1, "late 1");
  ASSERT_EQ(d.sendRequest().outcome, SendOutcome::sent);
  const auto [request2, from2] = host.take();
  ASSERT_EQ(request2, "vxClSessionRequest");
  host.send(from1, "late 2");
  host.send(from2, "fresh");
  const std::optional<Datagram> got = d.receive(1000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, "fresh");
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
  // A missing route to the host counts like one to the network, while a refusal by permission
  // stays a plain failure.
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
  // An empty range to begin with: if the file cannot be opened the values stay as they are and no
  // group fits.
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
  // Each echo overwrites the one before it in the same row, so the row ends with the time of the
  // last.
  for (const EchoReply& r : replies) table.setPing(r.source, r.ms);
  if (icmp.mode() == EchoMode::none) {
    // The series ends at its first unanswered request; the UI still gets its turn once.
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(table.rows()[0].ping, "999");
    EXPECT_GE(waits, 1);
  } else {
    ASSERT_EQ(replies.size(), static_cast<size_t>(kPingRequests));
    for (const EchoReply& r : replies) {
      EXPECT_EQ(r.source, "127.0.0.1");
      EXPECT_GE(r.ms, 0);
      EXPECT_LT(r.ms, kPingTimeoutMs);
    }
    EXPECT_EQ(table.rows()[0].ping, std::to_string(replies.back().ms) + "ms");
    EXPECT_GE(waits, kPingRequests);
  }
}

TEST(Ping, ManyAddressesArePingedAtOnceEachAsOneSeries) {
  std::vector<EchoReply> replies;
  int waits = 0;
  // 127.0.0.1 named twice is one series; "1.2.3" is no address.
  pingHosts({"127.0.0.1", "127.0.0.2", "1.2.3", "127.0.0.1"}, [&](const EchoReply& r) { replies.push_back(r); },
            [&] { ++waits; });
  std::map<std::string, int> perAddress;
  for (const EchoReply& r : replies) {
    ++perAddress[r.source];
    EXPECT_GE(r.ms, 0);
    EXPECT_LT(r.ms, kPingTimeoutMs);
  }
  if (IcmpEcho().mode() == EchoMode::none) {
    EXPECT_TRUE(replies.empty());
  } else {
    // Comparing the whole map also proves that the repeated address got no second series and that
    // 1.2.3 has no entry.
    EXPECT_EQ(perAddress, (std::map<std::string, int>{{"127.0.0.1", kPingRequests}, {"127.0.0.2", kPingRequests}}));
    EXPECT_GE(waits, kPingRequests);  // after every round
  }
}

TEST(Ping, AnAddressThatIsNoneGetsNoEcho) {
  IcmpEcho icmp;
  EXPECT_EQ(icmp.echo("1.2.3", 50), std::nullopt);
}

}  // namespace
