#include <gtest/gtest.h>


#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/lobbyOutbox.h"
#include "multiplayer/lobbyTransport.h"
#include "testPeers.h"
#include "testSupport.h"

// The outbox on loopback: every peer on an address of its own and one common port, as on a LAN.
using namespace lobby;

namespace {

Outgoing toEach(std::vector<std::string> to, std::string line) {
  return Outgoing{Delivery::sendToClients, std::move(to), {std::move(line)}};
}

TEST(Outbox, APeerThatCannotBeReachedHoldsUpOnlyItsOwnLines) {
  TempProgramFolder folder;
  Recorder rec;
  RemotePeer live("127.0.0.2", rec.handler());
  ASSERT_TRUE(live.started());
  StalledListener gone("127.0.0.4", live.port());
  // A time-out far beyond the wait below: a live peer that waited behind the gone one would miss it.
  const Endpoint ep{live.port(), "127.0.0.1", 30000};
  std::vector<std::string> expected;
  {
    Outbox outbox;
    for (const char* text : {"orda", "ordb", "ordc", "ordd"}) {
      // The peer that is gone comes first in every message's addressees.
      outbox.post(ep, toEach({"127.0.0.4", "127.0.0.2"}, std::string("vx_chatMessage ") + text));
      expected.push_back(std::string("127.0.0.1 vx_chatMessage ") + text);
    }
    EXPECT_TRUE(waitFor([&] { return rec.seen().size() == expected.size(); }, 5000));
    EXPECT_EQ(rec.seen(), expected);
    EXPECT_EQ(outbox.peers(), 2u);
    // Back on the LAN: its retried handshake is refused, and the outbox can end.
    gone.close();
  }
  EXPECT_EQ(folder.log(), "");  // a peer that cannot be reached is given up silently
}

TEST(Outbox, ABurstToOnePeerArrivesWholeInOrderOnAFewConnections) {
  Recorder rec;
  RemotePeer live("127.0.0.2", rec.handler());
  ASSERT_TRUE(live.started());
  const Endpoint ep{live.port(), "127.0.0.1", 3000};
  std::vector<std::string> expected;
  Outbox outbox;
  for (int i = 0; i < 2000; ++i) {
    const std::string line = "vx_chatMessage line " + std::to_string(i);
    outbox.post(ep, Outgoing{i % 2 ? Delivery::sendToPeer : Delivery::forwardToClients, {"127.0.0.2"}, {line}});
    expected.push_back("127.0.0.1 " + line);
  }
  ASSERT_TRUE(waitFor([&] { return rec.seen().size() == expected.size(); }));
  EXPECT_EQ(rec.seen(), expected);
  // One connection per line would leave thousands of ports waiting out their close, and the peer's
  // server could not keep up with them.
  EXPECT_LT(live.served() + live.active(), 50);
}

TEST(Outbox, OnePeersConnectionsAreHandledInTheOrderTheyLeft) {
  // The receiver serves each connection on a thread of its own; one whose lines take long to handle
  // must not be overtaken by the next one from the same sender.
  Recorder rec;
  const LineHandler record = rec.handler();
  RemotePeer live("127.0.0.2", [&](const std::string& sender, const std::string& line) {
    if (line.back() == '0') std::this_thread::sleep_for(std::chrono::milliseconds(30));
    record(sender, line);
  });
  ASSERT_TRUE(live.started());
  const Endpoint ep{live.port(), "127.0.0.1", 3000};
  std::vector<std::string> expected;
  Outbox outbox;
  for (int i = 0; i < 60; ++i) {
    const std::string line = "vx_line" + std::to_string(i);
    outbox.post(ep, toEach({"127.0.0.2"}, line));
    expected.push_back("127.0.0.1 " + line);
    // Apart enough that most lines leave on connections of their own.
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  ASSERT_TRUE(waitFor([&] { return rec.seen().size() == expected.size(); }));
  EXPECT_EQ(rec.seen(), expected);
  EXPECT_GT(live.served(), 20);
}

TEST(Outbox, LinesPostedAsItEndsStillLeave) {
  // The host's close notice is posted as the lobby closes, and the program may end right after.
  Recorder rec;
  RemotePeer live("127.0.0.2", rec.handler());
  ASSERT_TRUE(live.started());
  std::vector<std::string> expected;
  {
    Outbox outbox;
    for (int i = 0; i < 10; ++i) {
      const std::string line = "vx_line" + std::to_string(i);
      outbox.post(Endpoint{live.port(), "127.0.0.1", 3000}, toEach({"127.0.0.2"}, line));
      expected.push_back("127.0.0.1 " + line);
    }
  }
  EXPECT_TRUE(waitFor([&] { return rec.seen().size() == expected.size(); }));
  EXPECT_EQ(rec.seen(), expected);
}

TEST(Outbox, WhatDoesNotFitIsGivenUpAndLoggedUnderItsModesCode) {
  TempProgramFolder folder;
  StalledListener gone("127.0.0.4");
  StalledListener alsoGone("127.0.0.5", gone.port);
  const Endpoint ep{gone.port, "127.0.0.1", 400};
  {
    // One line to a connection: however late the queue's thread first looks, it takes one line and
    // hangs in its connect, and the rest wait behind it.
    Outbox outbox(OutboxBounds{100, 2, 30});
    for (int i = 0; i < 6; ++i) outbox.post(ep, toEach({"127.0.0.4"}, std::string(30, 'a')));
    outbox.post(ep, Outgoing{Delivery::sendToPeer, {"127.0.0.5"}, {"vx_fits"}});
    outbox.post(ep, Outgoing{Delivery::forwardToClients, {"127.0.0.6"}, {"vx_third"}});
    EXPECT_EQ(outbox.peers(), 2u);
  }
  const std::string log = folder.log();
  EXPECT_NE(log.find("Could not send message [147]\r\nToo many lines are waiting for this peer"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Could not send message [155]\r\nToo many peers are waiting for lines"), std::string::npos)
      << log;
}

}  // namespace
