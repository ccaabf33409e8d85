#include <gtest/gtest.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <optional>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/lobbyDiscovery.h"
#include "multiplayer/lobbyOutbox.h"
#include "multiplayer/lobbyThreadPool.h"
#include "multiplayer/lobbyTransport.h"
#include "platform/netInterfaces.h"
#include "effectText.h"
#include "peerSteps.h"
#include "testPeers.h"
#include "testSupport.h"

// Everything here stays on loopback. Each peer has an address of its own in 127.0.0.0/8, as each
// machine has on a LAN, and all listen on one port, as every lobby does.
using namespace lobby;

namespace {

LobbyState hostLobby() {
  LobbyState s = hostAlone("127.0.0.1", "office");
  s.mapIndex = 2;
  s.botLevelIndex = 1;
  s.timeLimit = "15";
  s.scoreLimit = "500";
  return s;
}

// The entry handshake of one joiner at `me`, up to its lobby opened as a client; gives its id.
int join(LobbyPeer& me, const std::string& name) {
  const Endpoint& ep = me.ep;
  EXPECT_TRUE(me.serveJoiner());
  me.joiner.with([](JoinerState& s) { askHost(s, "127.0.0.1"); });
  EXPECT_TRUE(sendToHost(ep, "127.0.0.1", "vx_playerCanEnter " + name + "," + menuVersion));
  EXPECT_TRUE(waitFor([&] { return me.joiner.snapshot().answered; }));
  const JoinerState asked = me.joiner.snapshot();
  EXPECT_TRUE(asked.accepted);
  EXPECT_EQ(asked.acceptingHost, "127.0.0.1");
  EXPECT_EQ(asked.acceptedSession, "office");
  EXPECT_TRUE(sendToHost(ep, "127.0.0.1", "vx_playerEnter " + name + ",10,20,30,1,2"));
  EXPECT_TRUE(waitFor([&] { return me.joiner.snapshot().assignedId > 0; }));
  const int id = me.joiner.snapshot().assignedId;

  LobbyState client;
  client.ownId = id;
  client.ownIp = ep.localAddress;
  client.hostIp = "127.0.0.1";
  client.sessionName = "office";
  client.ownName = name;
  me.seen.clear();
  EXPECT_TRUE(me.serveLobby(client));
  EXPECT_TRUE(sendToPeer(ep, "127.0.0.1", "vx_playerWantPlayInfo"));
  return id;
}

// Three front ends on one port: the host at 127.0.0.1 and two joiners. The handlers send to the port
// they were made with, so it must be known before any server starts.
struct Lan {
  Lan() {
    const int port = commonLoopbackPort([this](int p) {
      bob.reset();
      carol.reset();
      host = std::make_unique<LobbyPeer>("127.0.0.1", p);
      if (!host->serveLobby(hostLobby())) return false;
      bob = std::make_unique<LobbyPeer>("127.0.0.2", p);
      carol = std::make_unique<LobbyPeer>("127.0.0.3", p);
      return bob->serveJoiner() && carol->serveJoiner();
    });
    if (port == 0) {
      ADD_FAILURE() << "no common port for three loopback addresses: " << (host ? host->error : "")
                    << (bob ? bob->error : "") << (carol ? carol->error : "");
    }
  }
  std::unique_ptr<LobbyPeer> host, bob, carol;
};

// ---- A lobby over sockets ----

TEST(LobbyOverSockets, TwoJoinersEnterReceiveTheLobbyChatAndGetReadyWithEffectsInLineOrder) {
  TempProgramFolder folder;
  Lan lan;
  LobbyPeer& host = *lan.host;
  LobbyPeer& bob = *lan.bob;
  LobbyPeer& carol = *lan.carol;

  ASSERT_EQ(join(bob, "bob"), 2);
  ASSERT_TRUE(waitFor([&] {
    return bob.has({"insert 0 hoster @", "insert 1 bob @", "open 2", "open 7", "map 2", "botLevel 1", "time 15",
                    "score 500"});
  })) << ::testing::PrintToString(bob.seen);

  ASSERT_EQ(join(carol, "carol"), 3);
  // The newcomer gets the whole lobby; the client already present hears of it and sees the rows again.
  ASSERT_TRUE(waitFor([&] { return carol.has({"insert 0 hoster @", "insert 1 bob @", "insert 2 carol @", "score 500"}); }))
      << ::testing::PrintToString(carol.seen);
  ASSERT_TRUE(waitFor([&] { return bob.has({"chat system: carol entered the session", "insert 2 carol @"}); }))
      << ::testing::PrintToString(bob.seen);

  // A client's chat line reaches the host and is forwarded to the other client.
  ASSERT_TRUE(sendToPeer(bob.ep, "127.0.0.1", "vx_chatMessage bob: hi all"));
  ASSERT_TRUE(waitFor([&] { return carol.has({"chat bob: hi all"}); })) << ::testing::PrintToString(carol.seen);

  // Ready goes to the host, which marks the row and tells every client, the sender included.
  ASSERT_TRUE(sendToPeer(bob.ep, "127.0.0.1", "vx_playerReady 2"));
  ASSERT_TRUE(waitFor([&] { return bob.has({"ready 1"}) && carol.has({"ready 1"}); }));

  // The host's window saw every line's effects in the order the lines came.
  ASSERT_TRUE(waitFor([&] { return host.seen.size() >= 6; }));
  EXPECT_EQ(host.seen, (std::vector<std::string>{
                           "insert 1 bob @127.0.0.2",
                           "chat system: bob entered the session",
                           "insert 2 carol @127.0.0.3",
                           "chat system: carol entered the session",
                           "chat bob: hi all",
                           "ready 1",
                       }));
  const LobbyState s = host.lobby.snapshot();
  EXPECT_EQ(s.rows[1].ip, "127.0.0.2");
  EXPECT_EQ(s.rows[2].ip, "127.0.0.3");
  EXPECT_TRUE(s.rows[1].ready);
  EXPECT_FALSE(s.rows[2].ready);
  EXPECT_EQ(folder.log(), "");
}

TEST(LobbyOverSockets, TheLinesOfOneConnectionReachTheUiQueueInTheirOrder) {
  TempProgramFolder folder;
  LobbyPeer host("127.0.0.1");
  LobbyState lobby = hostLobby();
  setPlayer(lobby.rows[1], TInsertFormat{1, "ann", 1, 1, 1, 1, 1, "127.0.0.2"});
  ASSERT_TRUE(host.serveLobby(lobby));
  std::vector<std::string> block;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    block.push_back("vx_chatMessage line " + std::to_string(i));
    expected.push_back("chat line " + std::to_string(i));
  }
  Endpoint from = host.ep;
  from.localAddress = "127.0.0.2";
  // Sent from another thread while this one drains, as the window's timer does.
  std::thread sender([&] { EXPECT_TRUE(sendLinesToPeer(from, "127.0.0.1", block)); });
  const bool all = waitFor([&] { return host.seen.size() >= expected.size(); });
  sender.join();
  ASSERT_TRUE(all);
  EXPECT_EQ(host.seen, expected);
}

// Seven clients chat and get ready all at once, each line on a connection of its own, so that the host's
// connection threads, its lock and the queue to its UI thread are busy together (the thread checker's
// run of these tests leans on this one). Every line reaches every front end it is meant for, and the
// host's rows end as the clients said. (A burst like this once overflowed the lobby port's listen
// queue: dropped connection requests came back a second later, past the sender's time-out, and lines
// were lost.)
TEST(LobbyOverSockets, AStormOfChatAndReadyLinesFromSevenClientsReachesEveryone) {
  TempProgramFolder folder;
  constexpr int clients = 7;
  constexpr int chatsEach = 12;
  std::unique_ptr<LobbyPeer> host;
  std::vector<std::unique_ptr<LobbyPeer>> peers;
  const int port = commonLoopbackPort([&](int p) {
    peers.clear();
    host = std::make_unique<LobbyPeer>("127.0.0.1", p);
    if (!host->serveLobby(hostLobby())) return false;
    for (int i = 0; i < clients; ++i) {
      peers.push_back(std::make_unique<LobbyPeer>("127.0.0." + std::to_string(i + 2), p));
      if (!peers.back()->serveJoiner()) return false;
    }
    return true;
  });
  ASSERT_NE(port, 0) << "no common port for eight loopback addresses: " << host->error
                     << (peers.empty() ? "" : peers.back()->error);
  for (int i = 0; i < clients; ++i) ASSERT_EQ(join(*peers[i], "p" + std::to_string(i + 2)), i + 2);
  // Each client knows the whole lobby before the storm, so no late refresh mixes into what is counted.
  ASSERT_TRUE(waitFor([&] {
    return std::all_of(peers.begin(), peers.end(), [&](const auto& p) { return p->has({"insert 7 p8 @"}); });
  }, 20000));
  for (auto& p : peers) p->seen.clear();
  host->seen.clear();

  std::vector<std::thread> senders;
  for (int i = 0; i < clients; ++i) {
    senders.emplace_back([&, i] {
      const Endpoint& ep = peers[static_cast<size_t>(i)]->ep;
      for (int n = 0; n < chatsEach; ++n) {
        EXPECT_TRUE(sendToPeer(ep, "127.0.0.1", "vx_chatMessage p" + std::to_string(i + 2) + ": " + std::to_string(n)));
        if (n == chatsEach / 2) {
          EXPECT_TRUE(sendToPeer(ep, "127.0.0.1", "vx_playerReady " + std::to_string(i + 2)));
        }
      }
    });
  }
  // What the storm brought, sorted; the last joiner's lobby may still be arriving on connections of
  // its own.
  const auto stormLines = [](const std::vector<std::string>& seen) {
    std::vector<std::string> out;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(out),
                 [](const std::string& e) { return e.rfind("chat p", 0) == 0 || e.rfind("ready ", 0) == 0; });
    std::sort(out.begin(), out.end());
    return out;
  };
  // Each client hears every other client's chat lines and every ready mark, its own included.
  const auto stormOver = [&] {
    if (stormLines(host->seen).size() < size_t(clients * (chatsEach + 1))) return false;
    return std::all_of(peers.begin(), peers.end(), [&](const auto& p) {
      return stormLines(p->seen).size() >= size_t((clients - 1) * chatsEach + clients);
    });
  };
  const bool over = waitFor(stormOver, 30000);
  for (std::thread& t : senders) t.join();
  ASSERT_TRUE(over) << "host saw " << stormLines(host->seen).size() << "; log: " << folder.log();

  for (int i = 0; i < clients; ++i) {
    std::vector<std::string> wanted;
    for (int from = 0; from < clients; ++from) {
      wanted.push_back("ready " + std::to_string(from + 1));
      if (from == i) continue;
      for (int n = 0; n < chatsEach; ++n) wanted.push_back("chat p" + std::to_string(from + 2) + ": " + std::to_string(n));
    }
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(stormLines(peers[static_cast<size_t>(i)]->seen), wanted) << "client " << i + 2;
  }
  const LobbyState s = host->lobby.snapshot();
  for (int i = 1; i <= clients; ++i) {
    EXPECT_TRUE(s.rows[static_cast<size_t>(i)].ready) << i;
    EXPECT_EQ(s.rows[static_cast<size_t>(i)].ip, "127.0.0." + std::to_string(i + 1));
  }
  EXPECT_EQ(folder.log(), "");
}

// ---- The command server's bounds ----

class RawClient {
 public:
  RawClient() {
    QObject::connect(&socket, &QTcpSocket::connected, [this] { connected = true; });
  }
  // Whether the connection was made (it may have been ended again since).
  bool connectTo(int port, const char* from = "127.0.0.2") {
    socket.bind(QHostAddress(QString::fromLatin1(from)), 0);
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    // The socket tells of its connection through this thread's events.
    return waitFor([&] { return connected; }, 2000);
  }
  void write(const std::string& bytes) {
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket.waitForBytesWritten(2000);
  }
  // Whether the server ended the connection within the time, reading whatever arrives.
  bool endedWithin(int ms) {
    return waitFor(
        [&] {
          socket.waitForReadyRead(1);
          socket.readAll();
          return socket.state() == QAbstractSocket::UnconnectedState;
        },
        ms);
  }
  QTcpSocket socket;
  bool connected = false;
};

TEST(CommandServerBounds, ALineOverTheCapEndsTheConnectionAndNothingAfterItIsHandled) {
  Recorder rec;
  CommandServer server(rec.handler());
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));
  RawClient c;
  ASSERT_TRUE(c.connectTo(server.port()));
  c.write("vx_first\r\n" + std::string(5 * 1024, 'a') + "\r\nvx_after\r\n");
  EXPECT_TRUE(c.endedWithin(3000));
  EXPECT_EQ(rec.seen(), (std::vector<std::string>{"127.0.0.2 vx_first"}));
  ASSERT_TRUE(waitFor([&] { return server.activeConnections() == 0; }));
}

// A handler whose lines wait at a gate until it is opened, so that connections are held while their
// lines are being handled.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> waiting{0};
  void pass() {
    std::unique_lock<std::mutex> lock(mutex);
    ++waiting;
    cv.wait(lock, [&] { return open; });
    --waiting;
  }
  void openUp() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      open = true;
    }
    cv.notify_all();
  }
};

// Connections that have each sent a first byte, no line, and then nothing: the server serves them.
std::vector<std::unique_ptr<RawClient>> heldConnections(CommandServer& server, int count) {
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < count; ++i) {
    held.push_back(std::make_unique<RawClient>());
    EXPECT_TRUE(held.back()->connectTo(server.port()));
    held.back()->write("v");
    // One after the other, so that each has waited longer than the next.
    EXPECT_TRUE(waitFor([&] { return server.activeConnections() == i + 1; })) << i;
  }
  return held;
}

TEST(CommandServerBounds, AtTheCapANewcomerDisplacesTheConnectionThatHasKeptUsWaitingLongest) {
  Recorder rec;
  CommandServer server(rec.handler(), ServerBounds{kMaxConnections, 30000, 60000});
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));
  std::vector<std::unique_ptr<RawClient>> held = heldConnections(server, kMaxConnections);
  // The first one speaks again, so the second one is now the one whose last byte came longest ago. It
  // ends a line, so that its being handled shows the server has taken the bytes in.
  held[0]->write("w\r\n");
  ASSERT_TRUE(waitFor([&] { return rec.seen().size() == 1; }));

  const Endpoint from{server.port(), "127.0.0.3", 1000};
  ASSERT_TRUE(sendToPeer(from, "127.0.0.1", "vx_real"));
  EXPECT_TRUE(waitFor([&] { return rec.seen().size() == 2; }));
  EXPECT_TRUE(held[1]->endedWithin(2000));
  // Everyone else keeps its place, and its lines are still served: the first one's next line, and
  // the third one's line begun before the newcomer came.
  held[0]->write("x\r\n");
  held[2]->write("y\r\n");
  EXPECT_TRUE(waitFor([&] { return rec.seen().size() == 4; }));
  const std::vector<std::string> seen = rec.seen();
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 2),
            (std::vector<std::string>{"127.0.0.2 vw", "127.0.0.3 vx_real"}));
  // The last two come on connections of their own, served side by side.
  EXPECT_EQ(std::set<std::string>(seen.begin() + 2, seen.end()), (std::set<std::string>{"127.0.0.2 x", "127.0.0.2 vy"}));
  EXPECT_LE(server.activeConnections(), kMaxConnections);
  held.clear();
  EXPECT_TRUE(waitFor([&] { return server.activeConnections() == 0; }));
}

// A newcomer that finds every place held by a sender whose lines are being handled waits, its line
// in the system's buffers, until a place is free; it is never closed unread.
TEST(CommandServerBounds, WhenEveryPlaceHoldsALineBeingHandledTheNewcomerWaitsForAPlace) {
  Gate gate;
  Recorder rec;
  const LineHandler record = rec.handler();
  constexpr int places = 4;
  CommandServer server(
      [&](const std::string& sender, const std::string& line) {
        gate.pass();
        record(sender, line);
      },
      ServerBounds{places, 30000});
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));
  // Each from an address of its own: one sender's lines are handled one after the other.
  std::vector<std::unique_ptr<RawClient>> busy;
  std::vector<std::string> expected;
  for (int i = 0; i < places; ++i) {
    const std::string from = "127.0.1." + std::to_string(i + 1);
    busy.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(busy.back()->connectTo(server.port(), from.c_str()));
    busy.back()->write("vx_busy\r\n");
    expected.push_back(from + " vx_busy");
  }
  ASSERT_TRUE(waitFor([&] { return gate.waiting == places; }));

  std::atomic<bool> sent{false};
  std::thread extra([&] {
    EXPECT_TRUE(sendToPeer(Endpoint{server.port(), "127.0.0.3", 3000}, "127.0.0.1", "vx_extra"));
    sent = true;
  });
  // Its line is written and its side closed while it waits for a place; nothing of it is served yet.
  ASSERT_TRUE(waitFor([&] { return sent.load(); }));
  EXPECT_EQ(server.activeConnections(), places);
  gate.openUp();
  extra.join();
  busy.clear();
  ASSERT_TRUE(waitFor([&] { return rec.seen().size() == size_t(places) + 1; }));
  EXPECT_TRUE(waitFor([&] { return server.activeConnections() == 0; }));
  // Once the gate is open, the newcomer may take the first place given up while the others are still
  // recording their lines: what arrives is checked, not in which order the threads got there.
  expected.push_back("127.0.0.3 vx_extra");
  std::vector<std::string> seen = rec.seen();
  std::sort(seen.begin(), seen.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);
}

TEST(CommandServerBounds, ConnectionsThatNeverSpeakTakeNoPlace) {
  Recorder rec;
  constexpr int places = 4;
  CommandServer server(rec.handler(), ServerBounds{places, 30000});
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));
  std::vector<std::unique_ptr<RawClient>> silent;
  for (int i = 0; i < 3 * places; ++i) {
    silent.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(silent.back()->connectTo(server.port()));
  }
  // Connections are taken in one at a time, in the order they came: once a later sender's line has
  // been handled, every silent one has been taken in, and none of them holds a place.
  ASSERT_TRUE(sendToPeer(Endpoint{server.port(), "127.0.0.3", 1000}, "127.0.0.1", "vx_real"));
  EXPECT_TRUE(waitFor([&] { return rec.seen().size() == 1; }));
  EXPECT_TRUE(waitFor([&] { return server.activeConnections() == 0; })) << server.activeConnections();
  // Once one speaks, it is served.
  silent[0]->write("vx_late\r\n");
  EXPECT_TRUE(waitFor([&] { return rec.seen().size() == 2; }));
  EXPECT_EQ(rec.seen(), (std::vector<std::string>{"127.0.0.3 vx_real", "127.0.0.2 vx_late"}));
}

TEST(CommandServerBounds, AConnectionThatFallsSilentIsClosedAfterTheIdleTime) {
  Recorder rec;
  constexpr int idleMs = 300;
  CommandServer server(rec.handler(), ServerBounds{kMaxConnections, idleMs});
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));
  RawClient c;
  ASSERT_TRUE(c.connectTo(server.port()));
  QElapsedTimer clock;
  clock.start();
  c.write("v");
  EXPECT_TRUE(c.endedWithin(5000));
  EXPECT_GE(clock.elapsed(), idleMs);
  EXPECT_TRUE(rec.seen().empty());
}

// A sender may keep us waiting for its bytes only so long in all, however it spaces them; the time
// its lines take us to handle is ours, not its.
TEST(CommandServerBounds, ATricklerIsEndedAfterItsWaitInAllWhileSlowHandlingIsNotCounted) {
  constexpr int idleMs = 300;
  constexpr int maxWaitMs = 1000;
  Recorder rec;
  const LineHandler record = rec.handler();
  CommandServer server(
      [&](const std::string& sender, const std::string& line) {
        if (line.rfind("vx_slow", 0) == 0) QThread::msleep(400);
        record(sender, line);
      },
      ServerBounds{kMaxConnections, idleMs, maxWaitMs});
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));

  RawClient trickler;
  ASSERT_TRUE(trickler.connectTo(server.port()));
  QElapsedTimer clock;
  clock.start();
  bool ended = false;
  while (!ended && clock.elapsed() < 5000) {
    trickler.write("a");  // more often than the idle time, never a line end
    ended = trickler.endedWithin(100);
  }
  EXPECT_TRUE(ended);
  EXPECT_GE(clock.elapsed(), maxWaitMs);
  EXPECT_LT(clock.elapsed(), maxWaitMs + 1500);

  // Four slow lines take longer to handle than the sender may keep us waiting: all are handled.
  RawClient block;
  ASSERT_TRUE(block.connectTo(server.port()));
  block.write("vx_slow 1\r\nvx_slow 2\r\nvx_slow 3\r\nvx_slow 4\r\n");
  EXPECT_TRUE(waitFor([&] { return rec.seen().size() == 4; }));
  EXPECT_EQ(rec.seen(), (std::vector<std::string>{"127.0.0.2 vx_slow 1", "127.0.0.2 vx_slow 2", "127.0.0.2 vx_slow 3",
                                                   "127.0.0.2 vx_slow 4"}));
}

// A sender may put each line on a connection of its own; whichever threads take them in, its lines
// are handled in the order it sent them. That holds no one else up: not another sender while the
// first one's line is handled slowly, and not the sender itself when an earlier connection of its own
// has fallen silent half-way through a line.
TEST(CommandServer, OneSendersLinesOnConnectionsOfTheirOwnAreHandledInTheOrderSent) {
  Recorder rec;
  const LineHandler record = rec.handler();
  CommandServer server(
      [&](const std::string& sender, const std::string& line) {
        if (line.rfind("vx_slow", 0) == 0) QThread::msleep(300);
        record(sender, line);
      },
      ServerBounds{kMaxConnections, 30000, 60000});
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));
  const Endpoint bob{server.port(), "127.0.0.2", 1000};
  const Endpoint cat{server.port(), "127.0.0.3", 1000};
  for (const char* line : {"vx_slow 1", "vx_2", "vx_3", "vx_4"}) ASSERT_TRUE(sendToPeer(bob, "127.0.0.1", line));
  ASSERT_TRUE(sendToPeer(cat, "127.0.0.1", "vx_other"));
  ASSERT_TRUE(waitFor([&] { return rec.seen().size() == 5; }));
  EXPECT_EQ(rec.seen(), (std::vector<std::string>{"127.0.0.3 vx_other", "127.0.0.2 vx_slow 1", "127.0.0.2 vx_2",
                                                   "127.0.0.2 vx_3", "127.0.0.2 vx_4"}));

  rec.clear();
  RawClient trickler;
  ASSERT_TRUE(trickler.connectTo(server.port(), "127.0.0.2"));
  trickler.write("vx_half");
  ASSERT_TRUE(waitFor([&] { return server.activeConnections() == 1; }));
  ASSERT_TRUE(sendToPeer(bob, "127.0.0.1", "vx_5"));
  EXPECT_TRUE(waitFor([&] { return rec.seen().size() == 1; }));
  trickler.write(" done\r\n");
  EXPECT_TRUE(waitFor([&] { return rec.seen().size() == 2; }));
  EXPECT_EQ(rec.seen(), (std::vector<std::string>{"127.0.0.2 vx_5", "127.0.0.2 vx_half done"}));
}

// ---- The connection threads ----

// Stands in for the listening socket: the connections the test puts in are taken by whichever spare
// thread waits; it tells how many wait, and which threads have come to wait.
struct Arrivals {
  using Taken = ConnectionThreads::Taken;
  Taken take(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex);
    ++waiting;
    seenThreads.insert(std::this_thread::get_id());
    const bool woken = cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return stopping || !queued.empty(); });
    --waiting;
    if (stopping) return {Taken::Kind::stopping, {}};
    if (!woken) return {Taken::Kind::timedOut, {}};
    ConnectionThreads::Serve serve = std::move(queued.front());
    queued.pop_front();
    return {Taken::Kind::connection, std::move(serve)};
  }
  void put(ConnectionThreads::Serve serve) {
    std::lock_guard<std::mutex> lock(mutex);
    queued.push_back(std::move(serve));
    cv.notify_one();
  }
  void stop(bool on) {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = on;
    cv.notify_all();
  }
  int waiters() {
    std::lock_guard<std::mutex> lock(mutex);
    return waiting;
  }
  size_t threadsSeen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seenThreads.size();
  }
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<ConnectionThreads::Serve> queued;
  std::set<std::thread::id> seenThreads;
  bool stopping = false;
  int waiting = 0;
};

// A burst larger than the spare threads is served all at once, a thread started only when none is
// spare; once the burst is over the spare threads end after their time, but for one: an idle server
// must still take the next connection. Stopping ends the waiting threads, and they may start again.
TEST(ConnectionThreads, ABurstIsServedAtOnceAndTheLastSpareThreadStaysForTheNext) {
  constexpr int spareMs = 300;
  constexpr int burst = 8;
  Arrivals arrivals;
  Gate gate;
  std::atomic<int> served{0};
  ConnectionThreads threads([&](int ms) { return arrivals.take(ms); }, spareMs);
  ASSERT_TRUE(threads.start());
  for (int i = 0; i < burst; ++i) {
    arrivals.put([&] {
      gate.pass();
      ++served;
    });
  }
  ASSERT_TRUE(waitFor([&] { return gate.waiting == burst && arrivals.waiters() == 1; }))
      << gate.waiting << " served, " << arrivals.waiters() << " waiting";
  EXPECT_EQ(arrivals.threadsSeen(), size_t(burst + 1));
  gate.openUp();
  ASSERT_TRUE(waitFor([&] { return served == burst && arrivals.waiters() == burst + 1; }));
  ASSERT_TRUE(waitFor([&] { return arrivals.waiters() == 1; }, 5000 + 4 * spareMs)) << arrivals.waiters();
  arrivals.put([&] { ++served; });
  EXPECT_TRUE(waitFor([&] { return served == burst + 1; }));

  arrivals.stop(true);
  threads.stop();
  EXPECT_EQ(arrivals.waiters(), 0);
  arrivals.stop(false);
  ASSERT_TRUE(threads.start());
  arrivals.put([&] { ++served; });
  EXPECT_TRUE(waitFor([&] { return served == burst + 2; }));
  arrivals.stop(true);
}

// A peer decides how often what we send it fails: it asks for the whole lobby and never listens.
TEST(CommandServerBounds, APeerWhoseAnswersAllFailHasOnlyAFewEntriesLogged) {
  TempProgramFolder folder;
  LobbyPeer host("127.0.0.1");
  LobbyState lobby = hostLobby();
  setPlayer(lobby.rows[1], TInsertFormat{1, "ann", 1, 1, 1, 1, 1, "127.0.0.5"});
  ASSERT_TRUE(host.serveLobby(lobby));
  // From an address where nobody listens, so every answer is refused; far enough apart that each
  // answer is a connection of its own rather than one block.
  const Endpoint from{host.ep.port, "127.0.0.5", 1000};
  for (int i = 0; i < 3 * kPeerLogEntries; ++i) {
    ASSERT_TRUE(sendToPeer(from, "127.0.0.1", "vx_playerWantPlayInfo"));
    // Each request is taken, and its answers given up, before the next.
    ASSERT_TRUE(waitFor([&] { return host.server->connectionsServed() == i + 1; })) << i;
    ASSERT_TRUE(host.outbox.flush(5000)) << i;
  }
  ASSERT_TRUE(sendToPeer(from, "127.0.0.1", "vx_chatMessage done"));
  ASSERT_TRUE(waitFor([&] { return host.has({"chat done"}); }));
  ASSERT_TRUE(host.outbox.flush(5000));
  const std::string log = folder.log();
  size_t entries = 0;
  for (size_t at = log.find("[154]"); at != std::string::npos; at = log.find("[154]", at + 1)) ++entries;
  EXPECT_EQ(entries, size_t(kPeerLogEntries)) << log;
}

TEST(LogBudget, AFewEntriesPerCodeWithinTheWindowAndTheLeftOutCountedInTheNext) {
  LogBudget budget(2, 1000);
  struct Step {
    const char* code;
    std::int64_t at;
    std::optional<int> expected;  // nullopt: left out; else the count left out before it
  } steps[] = {
      {"A", 0, 0},    {"A", 10, 0},           {"A", 20, std::nullopt}, {"B", 30, 0},  // B has its own
      {"A", 999, std::nullopt},                {"A", 1000, 2},          // the first of A has left the window
      {"A", 1005, std::nullopt},               {"A", 1010, 1},          {"B", 1040, 0},
  };
  for (const Step& s : steps) EXPECT_EQ(budget.take(s.code, s.at), s.expected) << s.code << " at " << s.at;
}

TEST(CommandServer, ConnectionsOneAfterAnotherAndAtOnceAreAllServedAlsoAfterARestart) {
  // Connection threads serve the next connection when theirs has ended: none may be lost between a
  // thread that is finishing and one that is waiting.
  Recorder rec;
  CommandServer server(rec.handler());
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));
  const Endpoint from{server.port(), "127.0.0.2", 1000};
  size_t expected = 0;
  // Each sender sends its next line once its last one was handled, so the connections served at once
  // stay below the cap and none is refused.
  auto handled = [&](const std::string& line) {
    const std::vector<std::string> seen = rec.seen();
    return std::find(seen.begin(), seen.end(), "127.0.0.2 " + line) != seen.end();
  };
  auto burst = [&](int senders, int each) {
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < each; ++i) {
          const std::string line = "vx_" + std::to_string(t) + "_" + std::to_string(i);
          EXPECT_TRUE(sendToPeer(from, "127.0.0.1", line));
          QElapsedTimer clock;
          clock.start();
          while (!handled(line) && clock.elapsed() < 3000) QThread::msleep(1);
        }
        ++done;
      });
    }
    EXPECT_TRUE(waitFor([&] { return done == senders; }, 20000));
    for (std::thread& t : threads) t.join();
    expected += static_cast<size_t>(senders * each);
  };
  burst(1, 50);
  burst(kMaxConnections - 1, 3);
  burst(1, 50);
  ASSERT_TRUE(waitFor([&] { return rec.seen().size() == expected; })) << rec.seen().size() << " of " << expected;
  EXPECT_TRUE(waitFor([&] { return server.activeConnections() == 0; }));

  server.stop();
  ASSERT_TRUE(server.start(Endpoint{from.port, "127.0.0.1"}));
  EXPECT_TRUE(sendToPeer(from, "127.0.0.1", "vx_again"));
  EXPECT_TRUE(waitFor([&] { return rec.seen().size() == expected + 1; }));
  EXPECT_EQ(rec.seen().back(), "127.0.0.2 vx_again");
}

// The server takes its connections in on threads of its own: the thread that started it (the
// window's, in the program) may be busy and run no events, and a burst of senders, more at once than
// the server has threads, is still served whole.
TEST(CommandServer, ABurstIsServedWhileTheThreadThatStartedItRunsNoEvents) {
  std::mutex mutex;
  std::condition_variable handled;
  std::set<std::string> seen;
  CommandServer server([&](const std::string& sender, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.insert(sender + " " + line);
    handled.notify_all();
  });
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));
  constexpr int senders = 24;
  std::set<std::string> expected;
  std::vector<std::thread> threads;
  for (int i = 0; i < senders; ++i) {
    const std::string line = "vx_burst " + std::to_string(i);
    expected.insert("127.0.0.2 " + line);
    threads.emplace_back([&server, line] {
      EXPECT_TRUE(sendToPeer(Endpoint{server.port(), "127.0.0.2", 3000}, "127.0.0.1", line));
    });
  }
  {
    // A plain wait: no event of this thread's runs meanwhile.
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(handled.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() == expected.size(); }))
        << seen.size() << " of " << expected.size();
  }
  for (std::thread& t : threads) t.join();
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(seen, expected);
}

// ---- Sending ----

TEST(LobbySend, ABlockLargerThanTheSocketBuffersArrivesWholeAndInOrder) {
  Recorder rec;
  CommandServer server(rec.handler());
  ASSERT_TRUE(server.start(Endpoint{0, "127.0.0.1"}));
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back("vx_line " + std::to_string(i) + " " + std::string(1000, 'x'));
  // Off the UI thread and on it: the writes that do not fit wait for the peer to read.
  std::atomic<bool> sent{false};
  std::thread worker([&] {
    EXPECT_TRUE(sendLinesToPeer(Endpoint{server.port(), "127.0.0.2", 3000}, "127.0.0.1", lines));
    sent = true;
  });
  EXPECT_TRUE(waitFor([&] { return sent && rec.seen().size() == lines.size(); }));
  worker.join();
  EXPECT_TRUE(sendLinesToPeer(Endpoint{server.port(), "127.0.0.3", 3000}, "127.0.0.1", lines));
  ASSERT_TRUE(waitFor([&] { return rec.seen().size() == 2 * lines.size(); }));
  const std::vector<std::string> seen = rec.seen();
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(seen[i], "127.0.0.2 " + lines[i]);
    ASSERT_EQ(seen[lines.size() + i], "127.0.0.3 " + lines[i]);
  }
}

TEST(LobbySend, AConnectAttemptGivesUpAfterItsTimeOutAndTheUiThreadKeepsRunningMeanwhile) {
  TempProgramFolder folder;
  StalledListener stalled;
  const Endpoint ep{stalled.port, "", 400};
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);

  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(sendToPeer(ep, "127.0.0.4", "vx_chatMessage x"));
  EXPECT_GE(clock.elapsed(), 400);
  EXPECT_LT(clock.elapsed(), 2500);
  EXPECT_GT(ticks, 0) << "the UI thread's timers were held up during the connect attempt";
  EXPECT_EQ(folder.log(), "");  // a peer that cannot be reached is given up silently

  // Off the UI thread the attempt blocks, bounded the same way.
  std::thread worker([&] {
    QElapsedTimer c;
    c.start();
    EXPECT_FALSE(sendLinesToPeer(ep, "127.0.0.4", {"vx_a", "vx_b"}));
    EXPECT_GE(c.elapsed(), 400);
    EXPECT_LT(c.elapsed(), 2500);
  });
  worker.join();
  EXPECT_NE(folder.log().find("Could not send message [154]\r\n"), std::string::npos) << folder.log();
}

TEST(LobbySend, EachModeLogsItsOwnCodeOrNothing) {
  // A port nobody listens on at an address nobody uses: every connection is refused at once.
  int freePort = 0;
  {
    Recorder rec;
    CommandServer probe(rec.handler());
    ASSERT_TRUE(probe.start(Endpoint{0, "127.0.0.250"}));
    freePort = probe.port();
  }
  const Endpoint ep{freePort, "", 1000};
  const std::vector<std::string> refused{"127.0.0.250"};
  const std::vector<std::string> bad{"no.such.host"};
  struct Case {
    const char* name;
    std::function<void()> send;
    const char* logged;  // nullptr: nothing
  } cases[] = {
      {"peer, refused", [&] { sendToPeer(ep, refused[0], "vx_x"); }, nullptr},
      {"peer, no address", [&] { sendToPeer(ep, bad[0], "vx_x"); }, "Could not send message [152]\r\n"},
      {"lines, refused", [&] { sendLinesToPeer(ep, refused[0], {"vx_x"}); }, "Could not send message [154]\r\n"},
      {"lines, no address", [&] { sendLinesToPeer(ep, bad[0], {"vx_x"}); }, "Could not send message [153]\r\n"},
      {"all lines, refused", [&] { sendLinesToAll(ep, refused, {"vx_x"}); }, "Could not send message [154]\r\n"},
      {"clients, refused", [&] { sendToClients(ep, refused, "vx_x"); }, nullptr},
      {"clients, no address", [&] { sendToClients(ep, bad, "vx_x"); }, nullptr},
      {"forward, refused", [&] { forwardToClients(ep, refused, "vx_x"); }, "Could not send message [155]\r\n"},
      {"host, refused", [&] { sendToHost(ep, refused[0], "vx_x"); }, "Could not send message [150]\r\n"},
  };
  for (const Case& c : cases) {
    TempProgramFolder folder;
    c.send();
    if (!c.logged) {
      EXPECT_EQ(folder.log(), "") << c.name;
    } else {
      const std::string log = folder.log();
      const size_t at = log.find(c.logged);
      ASSERT_NE(at, std::string::npos) << c.name << ": " << log;
      // The error text follows the coded text.
      EXPECT_GT(log.size(), at + std::string(c.logged).size() + 2) << c.name;
    }
  }
}

TEST(LobbySend, DeliverSendsEachModeToItsAddresseesWithBlocksOnOneConnection) {
  TempProgramFolder folder;
  // Each addressee records on its own, so a line that reached the wrong one, or one of them twice,
  // shows.
  Recorder atB, atC;
  std::unique_ptr<CommandServer> b, c;
  const int port = commonLoopbackPort(
      [&](int p) {
        c.reset();
        b = std::make_unique<CommandServer>(atB.handler());
        c = std::make_unique<CommandServer>(atC.handler());
        return b->start(Endpoint{p, "127.0.0.2"}) && c->start(Endpoint{p, "127.0.0.3"});
      },
      "127.0.0.2");
  ASSERT_NE(port, 0);
  const Endpoint ep{port, "127.0.0.1", 1000};
  deliver(ep, std::vector<Outgoing>{
                  {Delivery::sendLinesToAll, {"127.0.0.3", "127.0.0.2"}, {"vx_one", "vx_two"}},
                  {Delivery::sendToClients, {"127.0.0.2"}, {"vx_three"}},
              });
  ASSERT_TRUE(waitFor([&] { return atB.seen().size() == 3 && atC.seen().size() == 2; }))
      << ::testing::PrintToString(atB.seen()) << ::testing::PrintToString(atC.seen());
  // Every line's sender is the host's address; a block keeps its order on its connection, and the
  // line of a mode of its own may come before or after it.
  const std::vector<std::string> block{"127.0.0.1 vx_one", "127.0.0.1 vx_two"};
  EXPECT_EQ(atC.seen(), block);
  std::vector<std::string> atBWithoutThree = atB.seen();
  const auto three = std::find(atBWithoutThree.begin(), atBWithoutThree.end(), "127.0.0.1 vx_three");
  ASSERT_NE(three, atBWithoutThree.end()) << ::testing::PrintToString(atB.seen());
  atBWithoutThree.erase(three);
  EXPECT_EQ(atBWithoutThree, block);
  // The block took one connection per addressee, the single line one of its own.
  EXPECT_TRUE(waitFor([&] { return b->connectionsServed() == 2 && c->connectionsServed() == 1; }))
      << b->connectionsServed() << " " << c->connectionsServed();
  EXPECT_EQ(folder.log(), "");
}

// ---- Addresses ----

// The socket address of an address's text, IPv4 or IPv6.
sockaddr_storage socketAddressOf(const char* text) {
  sockaddr_storage a{};
  if (auto* v4 = reinterpret_cast<sockaddr_in*>(&a); ::inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    v6->sin6_family = AF_INET6;
    EXPECT_EQ(::inet_pton(AF_INET6, text, &v6->sin6_addr), 1) << text;
  }
  return a;
}

TEST(LobbyAddresses, AnIpv4MappedAddressIsItsPlainIpv4Text) {
  auto plain = [](const char* text) {
    const sockaddr_storage a = socketAddressOf(text);
    return plainAddress(reinterpret_cast<const sockaddr*>(&a));
  };
  EXPECT_EQ(plain("::ffff:10.0.0.5"), "10.0.0.5");
  EXPECT_EQ(plain("10.0.0.5"), "10.0.0.5");
  EXPECT_EQ(plain("fe80::1"), "");
}

TEST(LobbyAddresses, TheReplyNamesTheAddressTheRequestReachedUsAt) {
  const unsigned lo = [] {
    for (const platform::InterfaceAddress& a : platform::ipv4Addresses()) {
      if (a.loopback) return a.index;
    }
    return 0u;
  }();
  ASSERT_NE(lo, 0u);
  auto arriving = [](const char* to, unsigned interfaceIndex) {
    platform::Datagram d;
    d.data = "vxClSessionRequest";
    d.destination = platform::parseIpv4(to);
    d.interfaceIndex = interfaceIndex;
    return arrivalAddress(d);
  };
  EXPECT_EQ(arriving("127.0.0.9", lo), "127.0.0.9");
  EXPECT_EQ(arriving("255.255.255.255", lo), "127.0.0.1");
  // The loopback subnet's broadcast names the loopback address, though the interface was given none.
  EXPECT_EQ(arriving("127.255.255.255", lo), "127.0.0.1");
  EXPECT_EQ(arriving("255.255.255.255", 0), readOwnIp());
}

// ---- Discovery ----

TEST(RequestLimiter, AnswersAtMostTheTotalFromAllSourcesTogether) {
  // Sources can be forged: each new one would have its own ten answers.
  RequestLimiter limit(10, 1000, 1024, 50);
  for (std::uint32_t source = 1; source <= 50; ++source) EXPECT_TRUE(limit.allow(source, 0)) << source;
  EXPECT_FALSE(limit.allow(51, 1));
  EXPECT_FALSE(limit.allow(1, 999));
  EXPECT_TRUE(limit.allow(51, 1000));  // the window has moved on
  for (int t = 0; t < 10; ++t) EXPECT_TRUE(limit.allow(52, 1001 + t)) << t;
  EXPECT_FALSE(limit.allow(52, 1011));  // still ten a source
}

TEST(RequestLimiter, AnswersTenRequestsASecondPerSource) {
  RequestLimiter limit(10, 1000, 2);
  for (int t = 0; t < 10; ++t) EXPECT_TRUE(limit.allow(1, t)) << t;
  EXPECT_FALSE(limit.allow(1, 10));
  EXPECT_FALSE(limit.allow(1, 999));
  EXPECT_TRUE(limit.allow(2, 999));      // another source has its own count
  EXPECT_TRUE(limit.allow(1, 1000));     // the first request has left the window
  EXPECT_FALSE(limit.allow(1, 1000));
  EXPECT_FALSE(limit.allow(3, 1500));    // two sources remembered, both still active
  EXPECT_TRUE(limit.allow(3, 2000));     // source 1 fell silent and is forgotten
}

struct Asker {
  explicit Asker(const char* from) { socket.bind(QHostAddress(QString::fromLatin1(from)), 0); }
  void ask(const QByteArray& bytes, int port, const char* to = "127.0.0.1") {
    socket.writeDatagram(bytes, QHostAddress(QString::fromLatin1(to)), static_cast<quint16>(port));
  }
  std::vector<std::string> replies() {
    std::vector<std::string> out;
    while (socket.hasPendingDatagrams()) out.push_back(socket.receiveDatagram().data().toStdString());
    return out;
  }
  QUdpSocket socket;
};

struct DiscoveryFixture : ::testing::Test {
  void SetUp() override {
    state = hostLobby();
    closeSlot(state.rows[7]);
    ASSERT_TRUE(listener.start(Endpoint{0, ""}));
    port = listener.port();
  }
  LobbyState state;
  std::vector<std::string> asked;  // the host address each reply was built for
  DiscoveryListener listener{[this](const std::string& address) {
    asked.push_back(address);
    return sessionReplyFor(state, "Test room", address);
  }};
  int port = 0;
  TempProgramFolder folder;
};

TEST_F(DiscoveryFixture, AnswersTheExactRequestWithTheLobbyAndTheAddressItWasSentTo) {
  Asker joiner("127.0.0.2");
  joiner.ask("vxClSessionRequest", port, "127.0.0.9");
  std::vector<std::string> got;
  ASSERT_TRUE(waitFor([&] {
    for (std::string& r : joiner.replies()) got.push_back(r);
    return !got.empty();
  }));
  ASSERT_EQ(got.size(), 1u);
  const std::optional<SessionReply> reply = parseSessionReply(got[0]);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (SessionReply{"office", "Test room", "7", "1", "127.0.0.9", "open"}));
}

TEST_F(DiscoveryFixture, IgnoresEveryOtherDatagram) {
  Asker joiner("127.0.0.2");
  for (const QByteArray& near : {QByteArray("vxclsessionrequest"), QByteArray("vxClSessionRequest "),
                                 QByteArray("vxClSessionRequest\r\n"), QByteArray(" vxClSessionRequest"),
                                 QByteArray("vxClSessionReques"), QByteArray("vxClSessionRequest") + QByteArray(100, 'x')}) {
    joiner.ask(near, port);
  }
  // The listener reads in arrival order, so once this one is answered the others have been seen.
  Asker marker("127.0.0.3");
  marker.ask("vxClSessionRequest", port);
  ASSERT_TRUE(waitFor([&] { return marker.socket.hasPendingDatagrams(); }));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(joiner.replies().empty());
}

TEST_F(DiscoveryFixture, AnswersARequestToTheSubnetsBroadcastWithTheSubnetsAddress) {
  Asker joiner("127.0.0.2");
  joiner.ask("vxClSessionRequest", port, "127.255.255.255");
  std::vector<std::string> got;
  ASSERT_TRUE(waitFor([&] {
    for (std::string& r : joiner.replies()) got.push_back(r);
    return !got.empty();
  }));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(asked, std::vector<std::string>{"127.0.0.1"});
}

// More datagrams than one turn of the event loop reads: the rest are read at the next turns.
TEST_F(DiscoveryFixture, ReadsAFloodLongerThanOneTurnToItsEnd) {
  Asker flood("127.0.0.2");
  for (int i = 0; i < 100; ++i) flood.ask("vxClSessionReques", port);
  Asker marker("127.0.0.3");
  marker.ask("vxClSessionRequest", port);
  ASSERT_TRUE(waitFor([&] { return marker.socket.hasPendingDatagrams(); }));
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(DiscoveryFixture, AnswersAtMostTheLimitPerSourceAndOtherSourcesStillGetAnswers) {
  listener.setLimiter(RequestLimiter(10, 60000));  // a window no test run outlasts
  Asker flood("127.0.0.2");
  for (int i = 0; i < 15; ++i) flood.ask("vxClSessionRequest", port);
  Asker other("127.0.0.3");
  other.ask("vxClSessionRequest", port);
  ASSERT_TRUE(waitFor([&] { return other.socket.hasPendingDatagrams(); }));
  EXPECT_EQ(flood.replies().size(), 10u);
  EXPECT_EQ(asked.size(), 11u);
}

TEST(DiscoveryListener, APortThatCannotBeBoundIsLoggedWith130) {
  TempProgramFolder folder;
  QUdpSocket taken;
  ASSERT_TRUE(taken.bind(QHostAddress("127.0.0.1"), 0));
  DiscoveryListener listener([](const std::string&) { return std::string(); });
  EXPECT_FALSE(listener.start(Endpoint{taken.localPort(), "127.0.0.1"}));
  EXPECT_EQ(folder.log().find("Could not set network bindings! [130]\r\n") != std::string::npos, true) << folder.log();
}

}  // namespace
