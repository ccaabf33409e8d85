/*
 * Drives the session list and the address dialog by their own methods while lobby lines pass
 * between loopback addresses, then compares rows, messages, log text and what the host heard. The
 * fixture writes the settings and language files and swaps in its own prompter, pinger and lobby
 * opener, so messages, pings and opened lobbies are recorded instead of carried out. prepare has
 * to come before a search or a join, because it starts the server that takes the host's answers.
 * Those answers arrive later and take effect at the list's timer, which is why tests wait after a
 * join.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "menuVersion.h"
#include "multiplayer/ip.h"
#include "multiplayer/lobbyDiscovery.h"
#include "multiplayer/lobbyOutbox.h"
#include "multiplayer/lobbyTransport.h"
#include "multiplayer/multiplayer_sessionList.h"
#include "platform/prompter.h"
#include "shell/gameResoruces.h"
#include "peerSteps.h"
#include "scriptedPrompter.h"
#include "testPeers.h"
#include "testSupport.h"

// The session list against hosts on loopback: the list at 127.0.0.2, a host at 127.0.0.3, both on
// one port as on a LAN. Nothing is broadcast: the request goes to the host's address.
using namespace lobby;
using platform::MsgButton;
using platform::MsgKind;

namespace {

// Each message text is m and its number, so a comparison of texts tells which message was shown.
// The %1 is where the lobby port goes.
const char* const kLanguage =
    "[FRM_multiplayer_sessionList]\r\n"
    "LSV_sessions_Columns_0=Nr.\r\nLSV_sessions_Columns_1=Name\r\nLSV_sessions_Columns_2=Map\r\n"
    "LSV_sessions_Columns_3=Players\r\nLSV_sessions_Columns_4=Ping\r\nLSV_sessions_Columns_5=IP\r\n"
    "LSV_sessions_Columns_6=Status\r\nBTN_refresh_1=Refresh\r\nBTN_refresh_2=Searching\r\n"
    "LBL_awaitingGameState_1=rest\r\nLBL_awaitingGameState_2=waiting\r\n"
    "LBL_noSessions_1=no network\r\nLBL_noSessions_2=open port %1\r\n"
    "[res_messages]\r\n103=m103\r\n105=m105\r\n109=m109\r\n110=m110\r\n111=m111\r\n112=m112\r\n113=m113\r\n"
    "114=m114\r\n115=m115\r\n131=m131\r\n";

// The host holds id 1 in the first row, so the first to join gets id 2 in the second.
LobbyState hostLobby() { return hostAlone("127.0.0.3", "office"); }

struct Opened {
  std::string session;
  int id = 0;
  std::string host;
};

// A discovery socket that fails as told.
struct FailingChannel : DiscoveryChannel {
  explicit FailingChannel(SendResult r) : result(std::move(r)) {}
  SendResult sendRequest() override { return result; }
  std::optional<Datagram> receive(int) override { return std::nullopt; }
  SendResult result;
};

// A discovery socket that receives the given datagrams, one per attempt, then nothing.
struct ScriptedChannel : DiscoveryChannel {
  explicit ScriptedChannel(std::vector<Datagram> d) : datagrams(std::move(d)) {}
  SendResult sendRequest() override { return {}; }
  // The timeout is ignored, so silent attempts take no real time.
  std::optional<Datagram> receive(int) override {
    if (next >= datagrams.size()) return std::nullopt;
    return datagrams[next++];
  }
  std::vector<Datagram> datagrams;
  size_t next = 0;
};

class SessionList : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    folder.write("language.ini", kLanguage);
    loadLanguageTables();
    port = freeLoopbackPort("127.0.0.2");
    settings("");
    FRM_ip = &ipDialog;
    list.setNetwork({"127.0.0.2", std::vector<std::string>{"127.0.0.3"}});
    list.setPinger([this](const std::vector<std::string>& addresses, const std::function<void(const EchoReply&)>& onReply,
                          const std::function<void()>&) {
      for (const std::string& address : addresses) {
        pinged.push_back(address);
        if (address == "127.0.0.3") onReply({"127.0.0.3", 7});
      }
    });
    setClientLobbyOpener([this](const std::string& session, int id, const std::string& host) {
      opened.push_back({session, id, host});
    });
  }
  // The opener captures this test and FRM_ip points at its member, so both are cleared before the
  // fixture is destroyed.
  void TearDown() override {
    setClientLobbyOpener({});
    FRM_ip = nullptr;
    SettingsFolderTest::TearDown();
  }
  // Rewrites the whole file. extra lands behind the player keys, so it has to open a section of
  // its own unless its keys belong to the player.
  void settings(const std::string& extra) {
    folder.write("varnix.ini", "[net]\r\nport_lobby=" + std::to_string(port) +
                                   "\r\n[player]\r\nname=joe\r\nship=2\r\navatar=3\r\ncolor_red=10\r\ncolor_green=20\r\n"
                                   "color_blue=30\r\n" + extra);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& r : prompts.asked()) out.push_back(r.text);
    return out;
  }
  std::vector<std::string> row(int i) const {
    std::vector<std::string> out;
    const QTreeWidgetItem* item = list.LSV_sessions->topLevelItem(i);
    for (int c = 0; c < 7; ++c) out.push_back(item->text(c).toStdString());
    return out;
  }
  // Puts in a row without any discovery and selects it, so that joinSelected finds it. The tree
  // owns the item from its constructor on.
  void addRow(const std::string& status) {
    auto* item = new QTreeWidgetItem(list.LSV_sessions);
    const std::vector<std::string> cells{"1", "office", "m", "1/8", "999", "127.0.0.3", status};
    for (int c = 0; c < 7; ++c) item->setText(c, QString::fromStdString(cells[static_cast<size_t>(c)]));
    list.LSV_sessions->setCurrentItem(item);
  }

  // Members are destroyed in reverse order, so the dialogs go first, then the guard that installed
  // the prompter, and the prompter itself last.
  platform::ScriptedPrompter prompts;
  platform::ScopedPrompter installed{prompts};
  int port = 0;
  TFRM_ip ipDialog;
  TFRM_multiplayer_sessionList list;
  std::vector<std::string> pinged;
  std::vector<Opened> opened;
};

TEST_F(SessionList, ListsTheHostWithItsPingAndJoinsIt) {
  LobbyPeer host("127.0.0.3", port);
  ASSERT_TRUE(host.serveLobby(hostLobby()) && host.answerDiscovery("Test room"));
  list.prepare();
  EXPECT_EQ(list.LSV_sessions->headerItem()->text(6), "Status");
  ASSERT_TRUE(list.refreshSessions());
  ASSERT_EQ(list.LSV_sessions->topLevelItemCount(), 1);
  EXPECT_EQ(row(0), (std::vector<std::string>{"1", "office", "Test room", "1/8", "7ms", "127.0.0.3", "open"}));
  EXPECT_EQ(pinged, std::vector<std::string>{"127.0.0.3"});
  EXPECT_EQ(list.BTN_refresh->text(), "Refresh");
  EXPECT_TRUE(list.LBL_noSessions->text().isEmpty());

  list.LSV_sessions->setCurrentItem(list.LSV_sessions->topLevelItem(0));
  EXPECT_TRUE(list.BTN_join->isEnabled());
  list.joinSelected();
  ASSERT_TRUE(waitFor([&] { return !opened.empty(); })) << ::testing::PrintToString(messages());
  EXPECT_EQ(opened[0].session, "office");
  EXPECT_EQ(opened[0].id, 2);
  EXPECT_EQ(opened[0].host, "127.0.0.3");
  EXPECT_EQ(host.lobby.snapshot().rows[1].playerName, "joe");
  EXPECT_EQ(host.lobby.snapshot().rows[1].red, 10);
  EXPECT_TRUE(messages().empty());
  // The list has stepped aside for the lobby, and its port is free for it.
  EXPECT_FALSE(list.TME_main.isActive());
  QTcpServer lobbyPort;
  EXPECT_TRUE(lobbyPort.listen(QHostAddress("127.0.0.2"), static_cast<quint16>(port)));
}

// A flood of replies once kept the list collecting for minutes and pinging each of hundreds of
// addresses for up to 1.5 s in the middle of it.
TEST_F(SessionList, AFloodOfRepliesListsAtMostTheRowLimitAndPingsEachRowOnceAfterTheCollection) {
  std::vector<Datagram> flood;
  auto address = [](size_t k) { return "10.1." + std::to_string(k / 250) + "." + std::to_string(1 + k % 250); };
  // The first host answers twice, naming two of its addresses; it is one row.
  flood.push_back({"vxSession,s0, m, 8,1, 10.9.0.1, open", address(0)});
  for (size_t k = 0; k < 1000; ++k) flood.push_back({"vxSession,s" + std::to_string(k) + ", m, 8,1, " + address(k) + ", open", address(k)});
  list.setChannelFactory([&](int) { return std::make_unique<ScriptedChannel>(flood); });
  int pings = 0;
  int rowsWhenPinged = -1;
  std::vector<std::string> addresses;
  list.setPinger([&](const std::vector<std::string>& to, const std::function<void(const EchoReply&)>& onReply,
                     const std::function<void()>&) {
    ++pings;
    // Taken at the moment of the ping; it equals the final count only if the collection was over
    // by then.
    rowsWhenPinged = list.LSV_sessions->topLevelItemCount();
    addresses = to;
    // Echoes come back in any order.
    for (size_t i = to.size(); i-- > 0;) onReply({to[i], static_cast<int>(i)});
  });
  list.prepare();
  ASSERT_TRUE(list.refreshSessions());
  const int rows = static_cast<int>(kMaxSessionRows);
  ASSERT_EQ(list.LSV_sessions->topLevelItemCount(), rows);
  EXPECT_EQ(row(0), (std::vector<std::string>{"1", "s0", "m", "1/8", "0ms", "10.9.0.1", "open"}));
  EXPECT_EQ(row(1)[5], address(1));
  EXPECT_EQ(pings, 1);
  EXPECT_EQ(rowsWhenPinged, rows);
  ASSERT_EQ(addresses.size(), kMaxSessionRows);
  for (int i = 0; i < rows; ++i) {
    EXPECT_EQ(addresses[static_cast<size_t>(i)], row(i)[5]);
    EXPECT_EQ(row(i)[4], std::to_string(i) + "ms") << i;
  }
  EXPECT_EQ(list.BTN_refresh->text(), "Refresh");
}

TEST_F(SessionList, AnEmptyListSaysWhyInOneLineOrNothingWithoutTheText) {
  list.prepare();
  ASSERT_TRUE(list.refreshSessions());
  EXPECT_EQ(list.LSV_sessions->topLevelItemCount(), 0);
  // Which of the two lines appears depends on the machine's network, so both are accepted.
  const std::string why = list.LBL_noSessions->text().toStdString();
  EXPECT_TRUE(why == "no network" || why == "open port " + std::to_string(port)) << why;

  // Without the label texts the search still succeeds, and the line left by the first search must
  // be gone.
  folder.write("language.ini", "[res_messages]\r\n");
  loadLanguageTables();
  ASSERT_TRUE(list.refreshSessions());
  EXPECT_TRUE(list.LBL_noSessions->text().isEmpty());
}

TEST_F(SessionList, ABroadcastThatCannotLeaveTheMachineClosesTheListOtherFailuresAreLogged) {
  list.setChannelFactory([](int) {
    return std::make_unique<FailingChannel>(SendResult{SendOutcome::unreachable, "Network is unreachable"});
  });
  list.prepare();
  // Rejected is 0, which is also the result of a dialog that never closed, so -1 marks it first:
  // it turns to Rejected only if the list closes itself.
  list.setResult(-1);
  EXPECT_FALSE(list.refreshSessions());
  EXPECT_EQ(messages(), std::vector<std::string>{"m109"});
  EXPECT_FALSE(list.networkTrouble);
  EXPECT_EQ(list.result(), QDialog::Rejected);
  EXPECT_TRUE(folder.log().empty());

  prompts.clear();
  list.setChannelFactory([](int) {
    return std::make_unique<FailingChannel>(SendResult{SendOutcome::failed, "Permission denied"});
  });
  list.prepare();
  list.setResult(-1);
  EXPECT_FALSE(list.refreshSessions());
  EXPECT_TRUE(messages().empty());
  // Unlike the unreachable network, this failure sets the flag, raises no box and puts the
  // system's text in the log.
  EXPECT_TRUE(list.networkTrouble);
  EXPECT_EQ(list.result(), -1);  // stays open
  EXPECT_NE(folder.log().find("Could not send broadcast! Possible firewall problem! [106]\r\nPermission denied"),
            std::string::npos)
      << folder.log();
}

TEST_F(SessionList, ATakenPortIsLoggedAndNoDiscoverySocketIsOpened) {
  QTcpServer taken;
  // Holding the port before prepare makes the list's own server fail there; the search that
  // follows then gives up too.
  ASSERT_TRUE(taken.listen(QHostAddress("127.0.0.2"), static_cast<quint16>(port)));
  list.prepare();
  EXPECT_NE(folder.log().find("Could not start server [151]\r\n"), std::string::npos) << folder.log();
  EXPECT_FALSE(list.refreshSessions());
  EXPECT_TRUE(list.networkTrouble);
  EXPECT_NE(folder.log().find("[106]"), std::string::npos);
}

// A stranger on the LAN speaks to a list that asked nobody, then to one that asked another host: no
// lobby opens, nothing is written and a burst of refusals raises no box; the host asked still counts.
TEST_F(SessionList, AStrangersAnswersMoveNothing) {
  ScriptedPeer host("127.0.0.3", port, "127.0.0.2");
  ASSERT_TRUE(host.serve({}));
  list.prepare();
  // A whole join that nobody asked for: an acceptance, an id, then 30 refusals that would raise
  // m110 if they were believed.
  std::vector<std::string> lines{"vx_playerEnterOk trap", "vx_playerId 2"};
  for (int i = 0; i < 30; ++i) lines.push_back("vx_playerEnterNo 0");
  // Each block returns once the list has handled the whole of it.
  auto say = [&](const char* from, const std::vector<std::string>& block) {
    ASSERT_FALSE(transmit(Endpoint{port, from, 5000}, "127.0.0.2", frameLines(block), true).has_value());
    // Runs the timer's work by hand, so anything the block queued has taken effect before the
    // checks.
    list.TME_mainTimer();
  };
  say("127.0.0.5", lines);
  addRow("open");
  list.joinSelected();  // asks 127.0.0.3
  say("127.0.0.5", lines);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(folder.read("varnix.ini").find("last_ip"), std::string::npos);
  // Code 3 from the host that was asked gives m113, which shows that the stranger's lines did not
  // use up the pending question.
  say("127.0.0.3", {"vx_playerEnterNo 3"});
  EXPECT_EQ(messages(), std::vector<std::string>{"m113"});
  ASSERT_TRUE(waitFor([&] { return !host.lines().empty(); }));
  // Exactly one line: the stranger's acceptance did not make the list send its entry.
  EXPECT_EQ(host.seen(), std::vector<std::string>{std::string("127.0.0.2 vx_playerCanEnter joe,") + menuVersion});
}

TEST_F(SessionList, ASessionThatIsNotOpenIsNotAsked) {
  ScriptedPeer host("127.0.0.3", port, "127.0.0.2");
  ASSERT_TRUE(host.serve({}));
  list.prepare();
  // The comparison minds the case, so Open is refused like the other two.
  for (const char* status : {"loading", "running", "Open"}) {
    list.LSV_sessions->clear();
    addRow(status);
    list.joinSelected();
  }
  EXPECT_EQ(messages(), (std::vector<std::string>{"m103", "m103", "m103"}));
  addRow("open");
  list.joinSelected();
  ASSERT_TRUE(waitFor([&] { return !host.lines().empty(); }));
  EXPECT_EQ(host.seen(), std::vector<std::string>{std::string("127.0.0.2 vx_playerCanEnter joe,") + menuVersion});
}

TEST_F(SessionList, RefusalsShowTheirMessageByCode) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"0", {"m110"}}, {"1", {"m111"}}, {"2", {"m112"}}, {" 3 ", {"m113"}}, {"4", {"m114"}}, {"5", {}}, {"x", {}}};
  ScriptedPeer host("127.0.0.3", port, "127.0.0.2");
  // Read by the host when a request comes in, so each case sets it before joining.
  std::string code;
  ASSERT_TRUE(host.serve([&](const std::string& sender, const std::string&) {
    sendToPeer(host.ep, sender, "vx_playerEnterNo " + code);
  }));
  list.prepare();
  for (const auto& [c, shown] : cases) {
    prompts.clear();
    code = c;
    // The host's lines pile up over the cases, so the wait below is for one more than before.
    const size_t before = host.lines().size();
    addRow("open");
    list.joinSelected();
    ASSERT_TRUE(waitFor([&] { return host.lines().size() > before; }));
    // The refusal arrives on a connection thread; the list's timer shows it.
    waitFor([&] { return !prompts.asked().empty(); }, shown.empty() ? 300 : 5000);
    EXPECT_EQ(messages(), shown) << "code " << c;
    EXPECT_TRUE(opened.empty());
  }
}

TEST_F(SessionList, NoIdAfterThePollsLeavesTheListOpen) {
  ScriptedPeer host("127.0.0.3", port, "127.0.0.2");
  // The host accepts but leaves each vx_playerId unanswered, so the polls run out.
  ASSERT_TRUE(host.serve([&](const std::string& sender, const std::string& line) {
    if (line.rfind("vx_playerCanEnter", 0) == 0) sendToPeer(host.ep, sender, "vx_playerEnterOk office");
  }));
  list.prepare();
  addRow("open");
  list.joinSelected();
  ASSERT_TRUE(waitFor([&] { return !prompts.asked().empty(); }));
  EXPECT_EQ(messages(), std::vector<std::string>{"m115"});
  EXPECT_TRUE(opened.empty());
  const std::vector<std::string> seen = host.lines();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "vx_playerId"), 1 + kIdPolls);
  // Index 0 is the question whether we may enter, index 1 the entry, which goes out before the
  // first request for an id.
  EXPECT_EQ(seen[1], "vx_playerEnter joe,10,20,30,2,3");
  EXPECT_TRUE(list.TME_main.isActive());
}

TEST_F(SessionList, ADirectHostThatAnswersLateIsRemindedOfAndStillJoined) {
  ScriptedPeer host("127.0.0.3", port, "127.0.0.2");
  ASSERT_TRUE(host.serve([&](const std::string& sender, const std::string& line) {
    if (line.rfind("vx_playerCanEnter", 0) == 0) {
      // Well after the list's 15 ms wait.
      QThread::msleep(150);
      sendToPeer(host.ep, sender, "vx_playerEnterOk ");
    } else if (line == "vx_playerId") {
      sendToPeer(host.ep, sender, "vx_playerId 3");
    }
  }));
  settings("[client]\r\nlast_ip=127.0.0.3\r\n");
  list.prepare();
  // BTN_ipClick does not return while the address dialog is open, so the click on connect is
  // queued to run inside it.
  QTimer::singleShot(0, [this] {
    EXPECT_EQ(ipDialog.EDT_ip->text(), "127.0.0.3");
    ipDialog.BTN_connectClick();
  });
  list.BTN_ipClick();
  // BTN_ipClick returns after its short wait with the reminder shown and the list usable again,
  // while the question to the host stays open, so the answer after 150 ms still leads to a lobby.
  EXPECT_EQ(messages(), std::vector<std::string>{"m105"});
  EXPECT_TRUE(list.isEnabled());
  EXPECT_TRUE(list.LBL_awaitingGameState->isHidden());
  EXPECT_EQ(list.LBL_awaitingGameState->text(), "rest");
  ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
  // No session name came and no row was chosen: the lobby gets none.
  EXPECT_EQ(opened[0].session, "");
  EXPECT_EQ(opened[0].id, 3);
  EXPECT_EQ(opened[0].host, "127.0.0.3");
}

// ---- The direct address ----

TEST(IpAddress, FourPartsFrom0To254) {
  const std::vector<std::pair<const char*, bool>> cases{
      {"192.168.0.1", true},  {"0.0.0.0", true},     {"254.254.254.254", true}, {"192.168.0.255", false},
      {"1.2.3", false},       {"1.2.3.4.5", false},  {"1..2.3", false},         {".1.2.3", false},
      {"1.2.3.", false},      {"a.b.c.d", false},    {"", false},               {"1.2.3.-1", false},
      {"1.2.3.4x", false}};
  for (const auto& [text, valid] : cases) EXPECT_EQ(ipISValid(text), valid) << text;
}

// The address dialog alone, without a list. FRM_ip has to point at it while askIp runs and is
// cleared before the dialog is destroyed.
class DirectAddress : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    folder.write("language.ini", kLanguage);
    loadLanguageTables();
    FRM_ip = &dialog;
  }
  void TearDown() override {
    FRM_ip = nullptr;
    SettingsFolderTest::TearDown();
  }
  platform::ScriptedPrompter prompts;
  platform::ScopedPrompter installed{prompts};
  TFRM_ip dialog;
};

TEST_F(DirectAddress, StartsAtTheLastAddressRefusesAMalformedOneAndGivesAGoodOne) {
  folder.write("varnix.ini", "[client]\r\nlast_ip=10.0.0.9\r\n");
  // askIp blocks until the dialog closes, so the user's steps are queued first and run inside it.
  QTimer::singleShot(0, [this] {
    EXPECT_EQ(dialog.EDT_ip->text(), "10.0.0.9");
    dialog.EDT_ip->setText("10.0.0.255");
    dialog.BTN_connectClick();
    // The refusal leaves the dialog open for another try; only the second click ends askIp.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].text, "m131");
    EXPECT_EQ(prompts.asked()[0].kind, MsgKind::error);
    dialog.EDT_ip->setText("10.0.0.254");
    dialog.BTN_connectClick();
  });
  const IpAnswer a = askIp();
  EXPECT_TRUE(a.confirmed);
  EXPECT_EQ(a.address, "10.0.0.254");
}

TEST_F(DirectAddress, WithoutTheKeyTheFieldIsEmptyAndCancelGivesNothing) {
  folder.write("varnix.ini", "[player]\r\nname=joe\r\n");
  QTimer::singleShot(0, [this] {
    EXPECT_EQ(dialog.EDT_ip->text(), "");
    dialog.EDT_ip->setText("10.0.0.1");
    dialog.reject();  // Esc
  });
  // The field held a valid address, but leaving by reject does not confirm it.
  EXPECT_FALSE(askIp().confirmed);
}

}  // namespace
