#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QPushButton>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/exec.h"
#include "menuVersion.h"
#include "kit/menuPictures.h"
#include "kit/menuServices.h"
#include "multiplayer/botRoster.h"
#include "multiplayer/lobbyTransport.h"
#include "multiplayer/multiplayer_lobby.h"
#include "multiplayer/multiplayer_lobbyPlayer.h"
#include "multiplayer/multiplayer_serverCreate.h"
#include "multiplayer/waitForServer.h"
#include "platform/launchProcess.h"
#include "platform/prompter.h"
#include "settings/iniParse.h"
#include "shell/gameResoruces.h"
#include "scriptedPrompter.h"
#include "testPeers.h"
#include "testSupport.h"

// The lobby window on real sockets, as host or as client, with a scripted peer on a loopback address
// of its own (127.0.0.2) on the same port, as a second machine on a LAN would be.
using platform::MsgButton;
using platform::MsgKind;

namespace {

const char* const kLanguage =
    "[FRM_multiplayerLobby]\r\nCBO_player_slot_0=Open\r\nCBO_player_slot_1=Kick\r\nCBO_player_slot_2=Closed\r\n"
    "CBO_player_slot_3=----\r\n"
    "[res_levelNames]\r\n1=Canyon\r\n2=Docks\r\n3=Reactor\r\n4=Ice\r\n5=Core\r\n"
    "[res_difficultStage]\r\n1=Easy\r\n2=Medium\r\n3=Hard\r\n"
    "[res_messages]\r\n116=An engine is running.\r\n118=Not allowed:\r\n124=Closed by the host.\r\n"
    "125=Kicked.\r\n127=The host could not start.\r\n128=\"Remove \"\r\n129=\"?\"\r\n130=Leave the lobby?\r\n";

constexpr int kGamePort = 2400;
const char* const kPeer = "127.0.0.2";

void writeList(const TempProgramFolder& folder, const std::string& name) {
  QImage strip(8 * 5, 8, QImage::Format_RGB32);
  strip.fill(Qt::gray);
  ASSERT_TRUE(strip.save(QString::fromStdString(folder.path(name)), "PNG"));
}

struct Launch {
  std::string file;
  std::vector<std::string> args;
};

class Lobby : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    folder.write("language.ini", kLanguage);
    loadLanguageTables();
    writeList(folder, "avatar.gfx");
    writeList(folder, "ship.gfx");
    std::string error;
    ASSERT_TRUE(menuPictures().avatar.loadFromFile(folder.path("avatar.gfx"), error)) << error;
    ASSERT_TRUE(menuPictures().ship.loadFromFile(folder.path("ship.gfx"), error)) << error;
    folder.write("bin/acknex.exe", "not run: the launch is recorded");
    previousLauncher = setEngineLauncher([this](const std::string& file, const std::vector<std::string>& args,
                                                const std::string&, std::string&) {
      launches.push_back({file, args});
      if (engineComesUp) {
        setProcesses({"bash", "acknex.exe"});
        // The plug-in's start notice, as the main window's notification handling sets it.
        QTimer::singleShot(60, [] { engineStarted = true; });
      }
      return true;
    });
    previousProcesses = setProcessNamesSource([this] {
      std::lock_guard<std::mutex> lock(processMutex);
      return processes;
    });
    FRM_multiplayerLobby = &lobbyWindow;
    FRM_serverCreate = &createWindow;
    FRM_waitForServer = &waitWindow;
    lobbyWindow.socketAddress = "127.0.0.1";
  }
  void TearDown() override {
    lobbyWindow.stopServers();
    peer.reset();
    setEngineLauncher(previousLauncher);
    setProcessNamesSource(previousProcesses);
    closeWait();
    FRM_multiplayerLobby = nullptr;
    FRM_serverCreate = nullptr;
    FRM_waitForServer = nullptr;
    engineStarted = false;
    menuPictures().avatar.clear();
    menuPictures().ship.clear();
    SettingsFolderTest::TearDown();
  }
  void setProcesses(std::vector<std::string> names) {
    std::lock_guard<std::mutex> lock(processMutex);
    processes = std::move(names);
  }

  // The settings file of the host's player, with the lobby on `port`.
  void settings(int port, const std::string& server) {
    folder.write("varnix.ini", "[player]\r\nname=hoster\r\nship=1\r\navatar=2\r\ncolor_red=10\r\ncolor_green=20\r\n"
                               "color_blue=30\r\n[net]\r\nport_lobby=" +
                                   std::to_string(port) + "\r\nport_game=" + std::to_string(kGamePort) +
                                   "\r\n[server]\r\n" + server);
  }
  // A lobby opened in the given role with the peer serving beside it on a free common port.
  bool open(bool host, const std::string& server = "map_cycleCurrent=3\r\nlimit_time=15\r\nlimit_score=500\r\n",
            int id = 1) {
    return commonLoopbackPort([&](int port) {
             settings(port, server);
             peer = std::make_unique<lobby::ScriptedPeer>(kPeer, port);
             return peer->serve() && lobbyWindow.prepareLobby(host, "office", id, host ? "" : kPeer);
           }) != 0;
  }
  // The entry handshake of the peer as a joiner named bob: gives its id.
  int join() {
    peer->send("vx_playerCanEnter bob," + std::string(menuVersion));
    EXPECT_TRUE(peer->waitGot("vx_playerEnterOk office"));
    peer->send("vx_playerEnter bob,40,50,60,2,3");
    EXPECT_TRUE(peer->waitGot("vx_playerId 2"));
    // The UI thread shows the newcomer within a tick.
    EXPECT_TRUE(waitFor([&] { return lobbyWindow.rows[1]->slot().playerName == "bob"; }));
    return 2;
  }
  std::string chat() const { return lobbyWindow.MMO_chat->toPlainText().toStdString(); }
  bool closed() const { return !lobbyWindow.TME_main->isActive() && lobbyWindow.state().ownId != -1 && !serving(); }
  bool serving() const {
    QTcpServer probe;
    return !probe.listen(QHostAddress("127.0.0.1"), static_cast<quint16>(peer->ep.port));
  }
  // Everything the window has sent the peer so far, once it has all arrived: a line the window posts
  // behind it on the same ordered queue is there, and so each connection before that one has been
  // accepted, and none is still being served. The marker itself is left out.
  std::vector<std::string> sentSoFar() {
    const std::string text = "marker " + std::to_string(++markers);
    lobbyWindow.sendChat("test", text);
    const std::string marker = "vx_chatMessage test: " + text;
    EXPECT_TRUE(waitFor([&] { return peer->got(marker) && peer->server->activeConnections() == 0; })) << marker;
    std::vector<std::string> sent = peer->seen();
    sent.erase(std::remove(sent.begin(), sent.end(), "127.0.0.1 " + marker), sent.end());
    return sent;
  }
  std::vector<std::string> askedTexts() const {
    std::vector<std::string> out;
    for (const auto& r : prompts.asked()) out.push_back(r.text);
    return out;
  }

  platform::ScriptedPrompter prompts;
  platform::ScopedPrompter installed{prompts};
  EngineLauncher previousLauncher;
  ProcessNamesSource previousProcesses;
  std::mutex processMutex;
  std::vector<std::string> processes{"bash", "menu.exe"};
  std::vector<Launch> launches;
  bool engineComesUp = true;
  std::unique_ptr<lobby::ScriptedPeer> peer;
  int markers = 0;
  TFRM_multiplayerLobby lobbyWindow;
  TFRM_serverCreate createWindow;
  TFRM_waitForServer waitWindow;
};

// ---- The host's lobby with a joiner ----

// A host decides how often a row is filled and how much is said: one box stands for every row with a
// picture we lack that was drained with it, and the chat keeps only its recent lines.
TEST_F(Lobby, AHostsFloodRaisesOneBoxAtATimeAndTheChatKeepsItsRecentLines) {
  ASSERT_TRUE(open(false, "", 3));
  // The effects are drained below, by hand, all in one go.
  lobbyWindow.TME_main->stop();
  std::vector<std::string> block;
  for (int i = 0; i < 30; ++i) block.push_back("vx_playerSlotRefresh x" + std::to_string(i) + ",1,1,1,99,99,1,0");
  const int said = TFRM_multiplayerLobby::kChatLines + 100;
  for (int i = 0; i < said; ++i) block.push_back("vx_chatMessage host: line " + std::to_string(i));
  block.push_back("vx_mapChanged 4");
  ASSERT_TRUE(lobby::sendLinesToPeer(peer->ep, "127.0.0.1", block));
  ASSERT_TRUE(waitFor([&] { return lobbyWindow.state().mapIndex == 4; }));
  lobbyWindow.TME_mainTimer();
  const std::vector<std::string> asked = askedTexts();
  EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](const std::string& t) { return t.rfind("_TEST_", 0) == 0; }), 1)
      << asked.size();
  EXPECT_EQ(lobbyWindow.rows[1]->slot().playerName, "x29");
  EXPECT_EQ(lobbyWindow.MMO_chat->blockCount(), TFRM_multiplayerLobby::kChatLines);
  EXPECT_EQ(lobbyWindow.MMO_chat->document()->lastBlock().text().toStdString(),
            "host: line " + std::to_string(said - 1));
  EXPECT_EQ(lobbyWindow.MMO_chat->document()->firstBlock().text().toStdString(),
            "host: line " + std::to_string(said - TFRM_multiplayerLobby::kChatLines));
}

// A member whose packets go nowhere (its cable out, its lid shut) holds up nobody: the host's own
// lines are shown and the edit cleared at once, the other members get them in order, and a newcomer is
// admitted as quickly as ever.
TEST_F(Lobby, AMemberThatDroppedOffHoldsUpNeitherTheChatNorAJoin) {
  ASSERT_TRUE(open(true));
  lobby::StalledListener gone("127.0.0.4", peer->ep.port);
  // Far longer than the waits below: anything that waited for the gone member would miss them.
  lobbyWindow.connectTimeoutMs = 30000;
  lobbyWindow.editState([](lobby::LobbyState& s) {
    lobby::setPlayer(s.rows[1], lobby::TInsertFormat{1, "gone", 1, 1, 1, 1, 1, "127.0.0.4"});
    return true;
  });
  peer->send("vx_playerCanEnter bob," + std::string(menuVersion));
  ASSERT_TRUE(peer->waitGot("vx_playerEnterOk office"));
  peer->send("vx_playerEnter bob,40,50,60,2,3");
  ASSERT_TRUE(peer->waitGot("vx_playerId 3"));
  ASSERT_TRUE(waitFor([&] { return chat().find("bob entered") != std::string::npos; }));

  peer->clear();
  std::vector<std::string> expected;
  for (const char* text : {"orda", "ordb", "ordc", "ordd"}) {
    lobbyWindow.EDT_chatmessage->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(lobbyWindow.EDT_chatmessage, &enter);
    EXPECT_TRUE(lobbyWindow.EDT_chatmessage->text().isEmpty());
    expected.push_back(std::string("vx_chatMessage hoster: ") + text);
  }
  EXPECT_EQ(chat(), "system: bob entered the session\nhoster: orda\nhoster: ordb\nhoster: ordc\nhoster: ordd");
  ASSERT_TRUE(waitFor([&] { return peer->lines().size() == expected.size(); }));
  EXPECT_EQ(peer->lines(), expected);
  gone.close();
}

TEST_F(Lobby, HostAdmitsAJoinerMirrorsItAndStartsTheGameForIt) {
  ASSERT_TRUE(open(true));
  EXPECT_EQ(lobbyWindow.rows[0]->slot().playerName, "hoster");
  EXPECT_EQ(lobbyWindow.CBO_map->currentIndex(), 2);
  EXPECT_EQ(lobbyWindow.EDT_timeLimt->text(), "15");
  EXPECT_FALSE(lobbyWindow.BTN_createSession->isEnabled());
  // Setting the lobby up sent nothing, although its map and limits changed.
  EXPECT_TRUE(peer->seen().empty());

  ASSERT_EQ(join(), 2);
  EXPECT_NE(chat().find("system: bob entered the session"), std::string::npos) << chat();

  peer->clear();
  peer->send("vx_playerWantPlayInfo");
  // Each line has a connection of its own, so only the lines of one block keep their order on arrival:
  // the last line sent may be handled before the others.
  std::vector<std::string> expected = {
      "vx_playerSlotRefresh hoster,10,20,30,1,2,0,0", "vx_playerSlotRefresh bob,40,50,60,2,3,1,0",
      "vx_playerSlotOtherRefresh 2,1", "vx_playerSlotOtherRefresh 3,1", "vx_playerSlotOtherRefresh 4,1",
      "vx_playerSlotOtherRefresh 5,1", "vx_playerSlotOtherRefresh 6,1", "vx_playerSlotOtherRefresh 7,1",
      "vx_mapChanged 2", "vx_mapBotLevelChanged 0", "vx_mapLimitTime 15", "vx_mapLimitScore 500"};
  ASSERT_TRUE(waitFor([&] { return peer->lines().size() >= expected.size(); })) << peer->lines().size();
  std::vector<std::string> state = peer->lines();
  std::sort(state.begin(), state.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(state, expected);

  // Chat both ways; the host's leading blanks travel, blanks alone do not.
  peer->send("vx_chatMessage bob: hi all");
  ASSERT_TRUE(waitFor([&] { return chat().find("bob: hi all") != std::string::npos; }));
  peer->clear();
  lobbyWindow.EDT_chatmessage->setText("   ");
  lobbyWindow.BTN_sendChatMessage->click();
  EXPECT_EQ(lobbyWindow.EDT_chatmessage->text(), "   ");
  lobbyWindow.EDT_chatmessage->setText("  go");
  lobbyWindow.BTN_sendChatMessage->click();
  EXPECT_TRUE(lobbyWindow.EDT_chatmessage->text().isEmpty());
  ASSERT_TRUE(peer->waitGot("vx_chatMessage hoster:   go"));
  EXPECT_EQ(peer->lines(), std::vector<std::string>{"vx_chatMessage hoster:   go"});
  EXPECT_NE(chat().find("hoster:   go"), std::string::npos);

  // Each settings change is one line to the clients.
  peer->clear();
  lobbyWindow.CBO_map->setCurrentIndex(4);
  ASSERT_TRUE(peer->waitGot("vx_mapChanged 4"));

  // FIGHT waits for everybody present to be ready, the host included.
  lobbyWindow.BTN_readyClick();
  EXPECT_FALSE(lobbyWindow.BTN_ready->isEnabled());
  ASSERT_TRUE(peer->waitGot("vx_playerReady 1"));
  // The timer decides the button: a tick of it, here and now.
  lobbyWindow.TME_mainTimer();
  EXPECT_FALSE(lobbyWindow.BTN_createSession->isEnabled());
  peer->send("vx_playerReady 2");
  ASSERT_TRUE(peer->waitGot("vx_playerReady 2"));
  // The button follows the lobby's state, the row its shown effects: each in its own turn.
  ASSERT_TRUE(waitFor([&] { return lobbyWindow.BTN_createSession->isEnabled(); }));
  EXPECT_TRUE(waitFor([&] { return lobbyWindow.rows[1]->CBX_ready->isChecked(); }));

  peer->clear();
  lobbyWindow.BTN_createSession->click();
  ASSERT_TRUE(peer->waitGot("vx_conenctToRunningGame"));
  ASSERT_TRUE(waitFor([&] { return peer->lines().size() >= 2; }));
  EXPECT_EQ(peer->lines(), (std::vector<std::string>{"vx_svLoading", "vx_conenctToRunningGame"}));
  ASSERT_EQ(launches.size(), 1u);
  const std::vector<std::string> args = launches[0].args;
  const std::vector<std::string> prefix = platform::splitAtBlanks(hostParameters(5, "office", kGamePort));
  ASSERT_GE(args.size(), prefix.size());
  EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), args.begin()));
  // The lobby has ended quietly: no question, no close notice, servers stopped.
  EXPECT_TRUE(closed());
  EXPECT_TRUE(prompts.asked().empty()) << ::testing::PrintToString(askedTexts());
  expectStored({
      {"server", "playerReserved_count", "2"},
      {"server", "playerReserved_name_2", "bob"},
      {"server", "map_cycleCurrent", "5"},
  });
  EXPECT_EQ(lobbyWindow.state().sessionState, lobby::SessionState::running);
}

TEST_F(Lobby, AnEngineThatEndsBeforeItsStartGivesTheClientsTheAbort) {
  engineComesUp = false;
  ASSERT_TRUE(open(true));
  join();
  lobbyWindow.BTN_readyClick();
  peer->send("vx_playerReady 2");
  ASSERT_TRUE(waitFor([&] { return lobbyWindow.BTN_createSession->isEnabled(); }));
  peer->clear();
  lobbyWindow.startGame();
  ASSERT_TRUE(peer->waitGot("vx_svLoadingAbort"));
  EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"127.0.0.1 vx_svLoading", "127.0.0.1 vx_svLoadingAbort"}));
  EXPECT_EQ(launches.size(), 1u);
  EXPECT_TRUE(closed());
  EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(Lobby, AHostAloneCanStartOnceReady) {
  ASSERT_TRUE(open(true));
  lobbyWindow.TME_mainTimer();
  EXPECT_FALSE(lobbyWindow.BTN_createSession->isEnabled());
  lobbyWindow.BTN_readyClick();
  ASSERT_TRUE(waitFor([&] { return lobbyWindow.BTN_createSession->isEnabled(); }));
}

// ---- Closing ----

TEST_F(Lobby, EscapeAskedAndAnsweredNoKeepsTheLobbyAndSendsNothing) {
  ASSERT_TRUE(open(true));
  join();
  peer->clear();
  prompts.answer(MsgButton::no);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&lobbyWindow, &esc);
  EXPECT_EQ(askedTexts(), std::vector<std::string>{"Leave the lobby?"});
  EXPECT_TRUE(lobbyWindow.TME_main->isActive());
  EXPECT_TRUE(serving());
  lobbyWindow.TME_mainTimer();
  EXPECT_TRUE(sentSoFar().empty());
}

TEST_F(Lobby, TheHostLeavingTellsItsClientsTheSessionIsClosed) {
  ASSERT_TRUE(open(true));
  join();
  peer->clear();
  prompts.answer(MsgButton::yes);
  lobbyWindow.BTN_exit->click();
  ASSERT_TRUE(peer->waitGot("vx_sessionClosed"));
  EXPECT_EQ(peer->lines(), std::vector<std::string>{"vx_sessionClosed"});
  EXPECT_TRUE(closed());
  EXPECT_EQ(askedTexts(), std::vector<std::string>{"Leave the lobby?"});
}

struct ClientClose {
  const char* what;
  const char* hostLine;  // empty: the client's user leaves
  std::vector<std::string> messages;
  std::vector<std::string> sentAfterJoin;
};

class ClientCloses : public Lobby, public ::testing::WithParamInterface<ClientClose> {};

TEST_P(ClientCloses, EachWayOfClosingShowsAndSendsItsOwn) {
  const ClientClose& c = GetParam();
  ASSERT_TRUE(open(false, "", 3));
  // Joining as a client: the [client] keys, then the request for the whole lobby.
  ASSERT_TRUE(waitFor([&] { return !peer->seen().empty(); }));
  EXPECT_EQ(peer->seen(), std::vector<std::string>{"127.0.0.1 vx_playerWantPlayInfo"});
  expectStored({{"client", "last_ip", kPeer}, {"client", "session_name", "office"}, {"client", "id", "3"}});
  EXPECT_FALSE(lobbyWindow.CBO_map->isEnabled());
  peer->clear();
  // The peer at 127.0.0.2 is the client's host here: its lines reach the client.
  lobby::sendToPeer(peer->ep, "127.0.0.1", "vx_chatMessage host: welcome");
  ASSERT_TRUE(waitFor([&] { return chat().find("host: welcome") != std::string::npos; }));
  if (*c.hostLine) {
    lobby::sendToPeer(peer->ep, "127.0.0.1", c.hostLine);
  } else {
    prompts.answer(MsgButton::yes);
    lobbyWindow.BTN_exit->click();
  }
  ASSERT_TRUE(waitFor([&] { return closed(); })) << c.what;
  EXPECT_EQ(askedTexts(), c.messages) << c.what;
  const std::vector<std::string> sent = sentSoFar();
  std::vector<std::string> expected;
  for (const std::string& l : c.sentAfterJoin) expected.push_back("127.0.0.1 " + l);
  EXPECT_EQ(sent, expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClientCloses,
    ::testing::Values(ClientClose{"closed by the host", "vx_sessionClosed", {"Closed by the host."}, {}},
                      ClientClose{"kicked", "vx_playerKicked", {"Kicked."}, {}},
                      ClientClose{"aborted start", "vx_svLoadingAbort", {"The host could not start."}, {}},
                      ClientClose{"leaving", "", {"Leave the lobby?"}, {"vx_playerLeft 2"}}));

// ---- The client's start ----

struct ClientStart {
  const char* what;
  std::vector<std::string> hostLines;
  const char* level;  // the engine's level switch
};

class ClientStarts : public Lobby, public ::testing::WithParamInterface<ClientStart> {};

TEST_P(ClientStarts, TheHostsGameRunningStartsTheEngineForItsMapAndLeavesQuietly) {
  const ClientStart& c = GetParam();
  ASSERT_TRUE(open(false, "", 3));
  ASSERT_TRUE(peer->waitGot("vx_playerWantPlayInfo"));
  peer->clear();
  for (const std::string& line : c.hostLines) {
    lobby::sendToPeer(peer->ep, "127.0.0.1", line);
    // Each line has a connection of its own, and the client serves connections side by side: the next
    // is sent once this one is handled, as the host's queue does.
    if (line.rfind("vx_mapChanged ", 0) == 0) {
      const int index = std::stoi(line.substr(std::string("vx_mapChanged ").size()));
      ASSERT_TRUE(waitFor([&] { return lobbyWindow.state().mapIndex == index; })) << c.what;
    }
    if (line == "vx_svLoading") {
      // The lobby steps aside for the waiting window and its timer keeps running under it.
      ASSERT_TRUE(waitFor([&] { return waitWindow.isVisible(); })) << c.what;
      EXPECT_TRUE(lobbyWindow.TME_main->isActive()) << c.what;
      EXPECT_FALSE(waitWindow.mayClose) << c.what;
    }
  }
  ASSERT_TRUE(waitFor([&] { return closed(); })) << c.what;
  EXPECT_FALSE(waitWindow.isVisible()) << c.what;
  ASSERT_EQ(launches.size(), 1u) << c.what;
  const std::vector<std::string> expected{"main_all.wdl", "-d", "client_connect", "-d", "multiplayer_client", "-d",
                                          c.level};
  ASSERT_GE(launches[0].args.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(launches[0].args.begin(), launches[0].args.begin() + 7), expected) << c.what;
  // Neither the leave question nor a leave notice: the game start ends the lobby.
  EXPECT_TRUE(askedTexts().empty()) << c.what;
  EXPECT_TRUE(sentSoFar().empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ClientStarts,
    ::testing::Values(
        ClientStart{"after the wait", {"vx_mapChanged 2", "vx_svLoading", "vx_conenctToRunningGame"}, "level_3"},
        ClientStart{"without a wait", {"vx_conenctToRunningGame"}, "level_1"},
        // Only the host's map counts, and the last word on it.
        ClientStart{"map changed twice", {"vx_mapChanged 4", "vx_mapChanged 1", "vx_svLoading",
                                          "vx_conenctToRunningGame"}, "level_2"}));

TEST_F(Lobby, AnAbortedStartClosesTheWaitingWindowWithItsMessageAndTheLobbyQuietly) {
  ASSERT_TRUE(open(false, "", 3));
  ASSERT_TRUE(peer->waitGot("vx_playerWantPlayInfo"));
  peer->clear();
  lobby::sendToPeer(peer->ep, "127.0.0.1", "vx_svLoading");
  ASSERT_TRUE(waitFor([&] { return waitWindow.isVisible(); }));
  lobby::sendToPeer(peer->ep, "127.0.0.1", "vx_svLoadingAbort");
  ASSERT_TRUE(waitFor([&] { return closed(); }));
  EXPECT_FALSE(waitWindow.isVisible());
  EXPECT_EQ(askedTexts(), std::vector<std::string>{"The host could not start."});
  EXPECT_TRUE(launches.empty());
  EXPECT_TRUE(sentSoFar().empty());
}

// ---- The host's settings and the start ----

TEST_F(Lobby, StoredMapNumberSelectsItsEntryAndAnythingElseTheFirst) {
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"9", 0}, {"3", 2}, {"5", 4}, {"x", 0}};
  for (const auto& [stored, index] : cases) {
    folder.write("varnix.ini", std::string("[server]\r\nmap_cycleCurrent=") + stored + "\r\n");
    lobbyWindow.editState([](lobby::LobbyState& s) { return s.isHost = true; });
    ASSERT_TRUE(lobbyWindow.buildSlotRows());
    EXPECT_EQ(lobbyWindow.CBO_map->currentIndex(), index) << stored;
  }
}

// ---- The session creation dialog ----

TEST_F(Lobby, ForbiddenCharactersOrARunningEngineKeepTheDialog) {
  folder.write("varnix.ini", "[server]\r\nsession_name=office\r\n");
  ASSERT_TRUE(createWindow.prepare());
  EXPECT_EQ(createWindow.EDT_sessionName->text(), "office");
  createWindow.EDT_sessionName->setText("of/fice");
  createWindow.BTN_createClick();
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].text.rfind("Not allowed:", 0), 0u) << prompts.asked()[0].text;
  setProcesses({"acknex.exe"});
  createWindow.EDT_sessionName->setText("lan");
  createWindow.BTN_createClick();
  ASSERT_EQ(prompts.asked().size(), 2u);
  EXPECT_EQ(prompts.asked()[1].text, "An engine is running.");
  EXPECT_EQ(prompts.asked()[1].kind, MsgKind::confirmation);
  EXPECT_EQ(stored("server", "session_name"), "office");
  // No lobby was opened.
  EXPECT_FALSE(lobbyWindow.TME_main->isActive());
}

TEST_F(Lobby, AnEmptySessionNameIsAnnouncedAndGivenToTheEngineAsItIs) {
  const int port = commonLoopbackPort([&](int p) {
    settings(p, "");
    peer = std::make_unique<lobby::ScriptedPeer>(kPeer, p);
    return peer->serve();
  });
  ASSERT_NE(port, 0);
  ASSERT_TRUE(createWindow.prepare());
  createWindow.EDT_sessionName->setText("");
  std::string reply;
  bool dialogHidden = false;
  // Runs inside the lobby's modal run: discovery, then Ready and FIGHT end the lobby.
  QTimer::singleShot(0, [&] {
    dialogHidden = !createWindow.isVisible();
    QUdpSocket udp;
    udp.bind(QHostAddress(kPeer), 0);
    udp.writeDatagram(QByteArray("vxClSessionRequest"), QHostAddress("127.0.0.1"), static_cast<quint16>(port));
    waitFor([&] { return udp.hasPendingDatagrams(); });
    if (udp.hasPendingDatagrams()) reply = udp.receiveDatagram().data().toStdString();
    lobbyWindow.BTN_readyClick();
    waitFor([&] { return lobbyWindow.BTN_createSession->isEnabled(); });
    lobbyWindow.BTN_createSession->click();
  });
  createWindow.BTN_createClick();
  EXPECT_TRUE(dialogHidden);
  EXPECT_EQ(reply, "vxSession,, Canyon, 8,1, 127.0.0.1, open");
  EXPECT_EQ(stored("server", "session_name"), "");
  ASSERT_EQ(launches.size(), 1u);
  const auto& args = launches[0].args;
  const auto sn = std::find(args.begin(), args.end(), "-sn");
  ASSERT_NE(sn, args.end());
  ASSERT_LT(sn + 2, args.end());
  EXPECT_EQ(*(sn + 1), "-port");
  EXPECT_EQ(*(sn + 2), std::to_string(kGamePort));
  EXPECT_FALSE(createWindow.isRunningModal());
  EXPECT_FALSE(serving());
}

}  // namespace
