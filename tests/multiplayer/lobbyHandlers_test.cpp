/*
 * Plays single protocol lines through the lobby's host, client and joiner handlers without any
 * network, and compares what they return with what is expected. A handler takes a state, a sender
 * address and a line, and returns a new state together with the UI effects and, in the lobby, the
 * messages to send. Both lists are turned into short strings first, so the expectations in the
 * tables read as text. The host and client tables share one runner and differ in the lobby they
 * start from, while the joiner has its own case type and states. Tests that need several lines in
 * a row pass the returned state into the next call themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "multiplayer/lobbyHandlers.h"

using namespace lobby;

namespace {

// ---- Reactions as text, so that a case reads like the traffic it causes ----

std::string modeName(Delivery m) {
  // There is no default branch, so a compiler that warns about unhandled enumerators can point
  // here when a delivery mode is added. Until it gets a name, such a mode prints as "?" and fails
  // the comparison.
  switch (m) {
    case Delivery::sendToPeer: return "peer";
    case Delivery::sendLinesToPeer: return "peerLines";
    case Delivery::sendToClients: return "clients";
    case Delivery::forwardToClients: return "forward";
    case Delivery::sendLinesToAll: return "allLines";
    case Delivery::sendToHost: return "host";
  }
  return "?";
}

// Writes one string per outgoing message: the mode, the recipients joined by "|", a colon, then
// the lines joined by " / ". The order of messages, recipients and lines is kept, so the tests
// check order as well as content.
std::vector<std::string> describe(const std::vector<Outgoing>& send) {
  std::vector<std::string> out;
  for (const Outgoing& o : send) {
    std::string s = modeName(o.mode) + " ";
    for (size_t i = 0; i < o.to.size(); ++i) s += (i ? "|" : "") + o.to[i];
    s += ":";
    for (const std::string& l : o.lines) s += " " + l + " /";
    s.pop_back();
    s.pop_back();
    out.push_back(s);
  }
  return out;
}

// Visitor with one overload for each kind of UI effect. std::visit must be able to call it for
// every alternative of the variant, so a new effect type stops this test from compiling until it
// has a text here. Slot numbers are printed as the effect carries them, counted from 0.
struct Describe {
  std::string operator()(const ui::InsertSlot& e) const {
    const TInsertFormat& r = e.record;
    // The fields follow the order of the protocol line (name, colour, ship, avatar), so an entry
    // "Zed,200,100,50,2,3" shows up unchanged in the expected effect. The address comes last and
    // is empty on a client, which leaves a bare "@".
    return "insert " + std::to_string(r.slotIndex) + ": " + r.name + "," + std::to_string(r.red) + "," +
           std::to_string(r.green) + "," + std::to_string(r.blue) + "," + std::to_string(r.ship) + "," +
           std::to_string(r.avatar) + " @" + r.address;
  }
  std::string operator()(const ui::AddChatLine& e) const { return "chat " + e.line; }
  std::string operator()(const ui::ShowSlotOpen& e) const { return "open " + std::to_string(e.slot); }
  std::string operator()(const ui::ShowSlotClosed& e) const { return "closed " + std::to_string(e.slot); }
  std::string operator()(const ui::RefreshRow& e) const { return "refresh " + std::to_string(e.slot); }
  std::string operator()(const ui::SetReady& e) const { return "ready " + std::to_string(e.slot); }
  std::string operator()(const ui::SelectMap& e) const { return "map " + std::to_string(e.index); }
  std::string operator()(const ui::SelectBotLevel& e) const { return "botLevel " + std::to_string(e.index); }
  // The quotes make stray blanks visible, which is how the trimming of "  15 " to "15" is checked.
  std::string operator()(const ui::SetTimeLimit& e) const { return "time '" + e.text + "'"; }
  std::string operator()(const ui::SetScoreLimit& e) const { return "score '" + e.text + "'"; }
  std::string operator()(const ui::CloseLobby& e) const {
    // Every reason other than closedByHost prints as a kick, so a further reason would need its
    // own text here to be told apart.
    return e.reason == ui::CloseReason::closedByHost ? "close closedByHost" : "close kickedByHost";
  }
  std::string operator()(const ui::ShowWaiting&) const { return "waiting"; }
  std::string operator()(const ui::AbortWaiting&) const { return "abortWaiting"; }
  std::string operator()(const ui::StartClientGame&) const { return "startGame"; }
  // Messages are compared by number: a refusal with code 0 is expected to show 110 and one with
  // code 4 to show 114.
  std::string operator()(const ui::ShowMessage& e) const { return "message " + std::to_string(e.message); }
};

// Keeps the order of the effects, so a case also fixes which one the UI gets first, such as the
// new row before the chat line about it.
std::vector<std::string> describe(const std::vector<UiEffect>& effects) {
  std::vector<std::string> out;
  for (const UiEffect& e : effects) out.push_back(std::visit(Describe{}, e));
  return out;
}

using Lines = std::vector<std::string>;

// ---- The host's lobby: host, a bot, two players, one open row, the rest closed ----

SlotRow row(const char* name, int ship, int avatar, std::uint8_t r, std::uint8_t g, std::uint8_t b,
            const char* ip) {
  // Builds an occupied row that is neither ready nor marked as a bot. Callers set those marks
  // afterwards where they need them. Ship and avatar come before the colour here, while the
  // protocol lines have the colour first.
  SlotRow x;
  x.playerName = name;
  x.ship = ship;
  x.avatar = avatar;
  x.red = r;
  x.green = g;
  x.blue = b;
  x.ip = ip;
  x.occupied = true;
  return x;
}

constexpr const char* hostIp = "10.0.0.1";
constexpr const char* aceIp = "10.0.0.3";
constexpr const char* boIp = "10.0.0.4";
// Belongs to no row of the fixtures, so lines from it test what the handlers do with a sender who
// is not a member.
constexpr const char* strangerIp = "10.0.0.9";

LobbyState hostLobby() {
  // Row indexes count from 0 and player ids from 1, so Ace in row 2 has id 3 and Bo in row 3 has
  // id 4. The protocol uses both: vx_playerId and vx_playerReady carry ids, while vx_playerLeft
  // and the slot refresh lines carry row indexes. "vx_playerReady 3" therefore marks row 2, and
  // "vx_playerLeft 2" frees that same row.
  LobbyState s;
  s.isHost = true;
  s.ownId = 1;
  s.ownIp = s.hostIp = hostIp;
  s.ownName = "brennwick";
  s.sessionName = "office";
  s.sessionState = SessionState::open;
  s.rows[0] = row("brennwick", 1, 2, 10, 20, 30, hostIp);
  // The bot's row has an address too, and the cases use it as a sender to show that a matching
  // address is not enough when the row is a bot's. The bot is also absent from the expected
  // recipient lists, which name Ace and Bo only.
  s.rows[1] = row("marlow", 3, 3, 255, 242, 0, "127.0.0.1");
  s.rows[1].isBot = true;
  s.rows[1].botIndex = 3;
  s.rows[1].ready = true;
  s.rows[2] = row("Ace", 4, 5, 1, 2, 3, aceIp);
  // Ace is ready and Bo is not, so the state transfer has to tell the two apart.
  s.rows[2].ready = true;
  s.rows[3] = row("Bo", 5, 1, 7, 8, 9, boIp);
  // Starts at 5 so that row 4 stays neither occupied nor closed. It is the only free row, which is
  // why a joiner is expected in row 4 with id 5.
  for (int i = 5; i < kSlotCount; ++i) s.rows[i].closed = true;
  s.mapIndex = 2;
  s.botLevelIndex = 1;
  s.timeLimit = "10";
  s.scoreLimit = "50";
  return s;
}

using Change = std::function<void(LobbyState&)>;

// One line sent to a lobby and everything it should cause. The name becomes part of the test's
// name, so within a table it has to be unique and made of letters, digits and underscores, as
// GoogleTest demands.
struct LineCase {
  const char* name;
  const char* sender;
  std::string line;
  Lines sends;
  Lines effects;
  // Applied to the state after setup, not to the bare fixture, so it lists only what the line
  // itself changes. To give a setup for a line that changes nothing, pass nullptr here first.
  Change change = nullptr;  // how the state differs afterwards; none: unchanged
  Change setup = nullptr;   // how the lobby differs from the fixture before the line
  bool engineRunning = false;
};

// GoogleTest finds this by argument type and prints the case's name on a failure instead of the
// raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

// Runs one case: adjust the fixture, handle the line, then compare messages, effects and the whole
// resulting state. Comparing the whole state also catches a handler that changes a field the case
// says nothing about.
void runCase(const LobbyState& base, const LineCase& c) {
  LobbyState before = base;
  if (c.setup) c.setup(before);
  bool engineAsked = false;
  HostContext host{"0.1.0.0", [&] {
                     engineAsked = true;
                     return c.engineRunning;
                   }};
  const Reaction r = handleLobbyLine(before, host, c.sender, c.line);
  EXPECT_EQ(describe(r.send), c.sends);
  EXPECT_EQ(describe(r.ui), c.effects);
  // Starts from the state the handler was given, so whatever setup did is expected to remain
  // unless change undoes it.
  LobbyState expected = before;
  if (c.change) c.change(expected);
  EXPECT_TRUE(r.state == expected) << "the state differs from the expected one";
}

class HostLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(HostLines, AnswerAndChangeAsListed) {
  runCase(hostLobby(), GetParam());
}

// Stands for "no messages" or "no effects" in the tables.
const Lines none;

// Takes away the fixture's only free row, which makes the lobby full.
void closeRow4(LobbyState& s) {
  s.rows[4].closed = true;
}

// The stranger passed the entry check: it may enter.
void strangerCleared(LobbyState& s) {
  // Used in both directions: as the expected change after an accepted entry request, and as the
  // setup before an entry that needs such a request to have passed.
  s.cleared = {strangerIp};
}

void noneCleared(LobbyState& s) {
  s.cleared.clear();
}

// Expected change after a successful entry: the joiner sits in row 4 and its clearance is used up.
// The colour comes last here, so the line "Zed,200,100,50,2,3" matches enteredAsZed(2, 3, 200,
// 100, 50).
Change enteredAsZed(int ship, int avatar, std::uint8_t r, std::uint8_t g, std::uint8_t b, const char* name = "Zed") {
  // Captures by copy because the parameters are gone when runCase calls the function. For the name
  // only the pointer is copied, so it has to be a string that outlives the tables, such as a
  // literal.
  return [=](LobbyState& s) {
    s.cleared.clear();
    s.rows[4] = row(name, ship, avatar, r, g, b, strangerIp);
  };
}

// Several cases break more than one condition to fix which one wins. The full lobby is asked while
// the engine runs and still answers 0. The running engine answers 1 although the name Ace is taken
// and the version is wrong. Where an entry is expected to be dropped, the case gives no message at
// all, and a malformed entry leaves the sender's clearance in place so that it can try again.
INSTANTIATE_TEST_SUITE_P(
    Table, HostLines,
    ::testing::Values(
        // Entry requests: refusal codes in their order, then the acceptance.
        LineCase{"entryAccepted", strangerIp, "vx_playerCanEnter Zed,0.1.0.0",
                 {"peer 10.0.0.9: vx_playerEnterOk office"}, none, strangerCleared},
        LineCase{"commandInCapitals", strangerIp, "VX_PLAYERCANENTER Zed,0.1.0.0",
                 {"peer 10.0.0.9: vx_playerEnterOk office"}, none, strangerCleared},
        LineCase{"lobbyFullIsCode0", strangerIp, "vx_playerCanEnter Zed,0.1.0.0",
                 {"peer 10.0.0.9: vx_playerEnterNo 0"}, none, nullptr, closeRow4, true},
        LineCase{"engineRunningIsCode1", strangerIp, "vx_playerCanEnter Ace,9",
                 {"peer 10.0.0.9: vx_playerEnterNo 1"}, none, nullptr, nullptr, true},
        LineCase{"loadingIsCode1", strangerIp, "vx_playerCanEnter Zed,0.1.0.0",
                 {"peer 10.0.0.9: vx_playerEnterNo 1"}, none, nullptr,
                 [](LobbyState& s) { s.sessionState = SessionState::loading; }},
        LineCase{"nameTakenIsCode3", strangerIp, "vx_playerCanEnter Ace,0.1.0.0",
                 {"peer 10.0.0.9: vx_playerEnterNo 3"}, none},
        LineCase{"nameDifferingInCaseIsAdmitted", strangerIp, "vx_playerCanEnter ACE,0.1.0.0",
                 {"peer 10.0.0.9: vx_playerEnterOk office"}, none, strangerCleared},
        LineCase{"otherVersionIsCode4", strangerIp, "vx_playerCanEnter Zed,0.1.0.1",
                 {"peer 10.0.0.9: vx_playerEnterNo 4"}, none},
        LineCase{"noVersionIsCode4", strangerIp, "vx_playerCanEnter Zed", {"peer 10.0.0.9: vx_playerEnterNo 4"},
                 none},
        LineCase{"versionAfterAFurtherComma", strangerIp, "vx_playerCanEnter Zed,x,0.1.0.0",
                 {"peer 10.0.0.9: vx_playerEnterOk office"}, none, strangerCleared},

        // Entry: the first free row, the clients already present told, the id answered.
        LineCase{"enterTakesTheFirstFreeSlot", strangerIp, "vx_playerEnter Zed,200,100,50,2,3",
                 {"clients 10.0.0.3|10.0.0.4: vx_chatMessage system: Zed entered the session",
                  "peer 10.0.0.9: vx_playerId 5"},
                 {"insert 4: Zed,200,100,50,2,3 @10.0.0.9", "chat system: Zed entered the session"},
                 enteredAsZed(2, 3, 200, 100, 50), strangerCleared},
        LineCase{"enterIgnoresASeventhField", strangerIp, "vx_playerEnter Zed,200,100,50,2,3,x",
                 {"clients 10.0.0.3|10.0.0.4: vx_chatMessage system: Zed entered the session",
                  "peer 10.0.0.9: vx_playerId 5"},
                 {"insert 4: Zed,200,100,50,2,3 @10.0.0.9", "chat system: Zed entered the session"},
                 enteredAsZed(2, 3, 200, 100, 50), strangerCleared},
        // A CR inside a received line reads as the blank every client gets in its place.
        LineCase{"enterWithACarriageReturnInTheName", strangerIp, "vx_playerEnter Z\red,200,100,50,2,3",
                 {"clients 10.0.0.3|10.0.0.4: vx_chatMessage system: Z ed entered the session",
                  "peer 10.0.0.9: vx_playerId 5"},
                 {"insert 4: Z ed,200,100,50,2,3 @10.0.0.9", "chat system: Z ed entered the session"},
                 enteredAsZed(2, 3, 200, 100, 50, "Z ed"), strangerCleared},
        LineCase{"enterWithAMalformedNumberIsDropped", strangerIp, "vx_playerEnter Zed,200,1o0,50,2,3", none,
                 none, nullptr, strangerCleared},
        LineCase{"enterWithAColourBeyondAByteIsDropped", strangerIp, "vx_playerEnter Zed,256,100,50,2,3",
                 none, none, nullptr, strangerCleared},
        LineCase{"enterWithAFieldMissingIsDropped", strangerIp, "vx_playerEnter Zed,200,100,50,2", none,
                 none, nullptr, strangerCleared},
        LineCase{"enterIntoAFullLobbyIsCode0", strangerIp, "vx_playerEnter Zed,200,100,50,2,3",
                 {"peer 10.0.0.9: vx_playerEnterNo 0"}, none, noneCleared,
                 [](LobbyState& s) {
                   // The lobby filled up between the check and the entry. The sender is cleared
                   // and still gets refusal 0, and the expected change shows that the refusal uses
                   // up its clearance.
                   closeRow4(s);
                   strangerCleared(s);
                 }},
        // Only an address that passed the entry check enters, once, under a name still free.
        LineCase{"enterWithoutTheEntryCheck", strangerIp, "vx_playerEnter Zed,200,100,50,2,3", none, none},
        LineCase{"enterByAnotherAddressThanTheChecked", boIp, "vx_playerEnter Zed,200,100,50,2,3", none, none,
                 nullptr, strangerCleared},
        LineCase{"enterOfAMemberTakesNoSecondSlot", aceIp, "vx_playerEnter Zed,200,100,50,2,3", none, none,
                 noneCleared, [](LobbyState& s) { s.cleared = {aceIp}; }},
        LineCase{"enterUnderANameTakenSinceTheCheckIsCode3", strangerIp, "vx_playerEnter Bo,200,100,50,2,3",
                 {"peer 10.0.0.9: vx_playerEnterNo 3"}, none, noneCleared, strangerCleared},

        // Id polls: a player's row at the sender's address, never a bot's.
        LineCase{"idOfTheSendersRow", aceIp, "vx_playerId", {"peer 10.0.0.3: vx_playerId 3"}, none},
        LineCase{"noIdForAStranger", strangerIp, "vx_playerId", none, none},
        LineCase{"noIdForABotsAddress", "127.0.0.1", "vx_playerId", none, none},

        // Chat: shown and forwarded to everyone but its sender, blanks and all.
        LineCase{"chatForwarded", aceIp, "vx_chatMessage Ace:  hi, all ", {"forward 10.0.0.4: vx_chatMessage Ace:  hi, all "},
                 {"chat Ace:  hi, all "}},
        LineCase{"chatWithACarriageReturnIsOneLine", aceIp, "vx_chatMessage Ace: hi\rsystem: Bo has left the game",
                 {"forward 10.0.0.4: vx_chatMessage Ace: hi system: Bo has left the game"},
                 {"chat Ace: hi system: Bo has left the game"}},
        LineCase{"chatFromAStranger", strangerIp, "vx_chatMessage system: kim has left the game", none, none},
        LineCase{"chatFromABotsAddress", "127.0.0.1", "vx_chatMessage marlow: hi", none, none},
        LineCase{"stateRequestFromAStranger", strangerIp, "vx_playerWantPlayInfo", none, none},

        // Ready: only for the sender's own slot.
        LineCase{"readyForOwnSlot", aceIp, "vx_playerReady 3",
                 {"clients 10.0.0.3|10.0.0.4: vx_playerReady 3"}, {"ready 2"},
                 [](LobbyState& s) { s.rows[2].ready = true; }, [](LobbyState& s) { s.rows[2].ready = false; }},
        LineCase{"readyWithBlanksSentCanonical", boIp, "vx_playerReady  4 ",
                 {"clients 10.0.0.3|10.0.0.4: vx_playerReady 4"}, {"ready 3"},
                 [](LobbyState& s) { s.rows[3].ready = true; }},
        LineCase{"readyForAnotherSlot", boIp, "vx_playerReady 3", none, none, nullptr,
                 [](LobbyState& s) { s.rows[2].ready = false; }},
        LineCase{"readyForTheHostsRow", hostIp, "vx_playerReady 1", none, none},
        LineCase{"readyForABot", "127.0.0.1", "vx_playerReady 2", none, none, nullptr,
                 [](LobbyState& s) { s.rows[1].ready = false; }},
        LineCase{"readyMalformed", boIp, "vx_playerReady 4x", none, none},
        LineCase{"readyBeyondTheRows", boIp, "vx_playerReady 9", none, none},

        // Leaving: only the sender's own slot; it opens on the host and every client.
        LineCase{"leftFromTheWrongAddress", boIp, "vx_playerLeft 2", none, none},
        LineCase{"leftOwnSlot", aceIp, "vx_playerLeft 2",
                 {"clients 10.0.0.3|10.0.0.4: vx_chatMessage system: Ace has left the game",
                  "clients 10.0.0.3|10.0.0.4: vx_playerSlotOtherRefresh 2,1"},
                 {"chat system: Ace has left the game", "open 2"},
                 [](LobbyState& s) { s.rows[2] = SlotRow{}; }},
        LineCase{"leftSlot8", aceIp, "vx_playerLeft 8", none, none},
        LineCase{"leftMalformed", aceIp, "vx_playerLeft two", none, none},

        // A client's lines and unknown words mean nothing to the host.
        LineCase{"clientLineAtTheHost", hostIp, "vx_sessionClosed", none, none},
        LineCase{"slotRefreshAtTheHost", aceIp, "vx_playerSlotRefresh x,1,1,1,1,1,0,1", none, none},
        LineCase{"unknownWord", aceIp, "vx_playerEnterz Zed", none, none}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A client's lobby (own id 3), mirroring the host at 10.0.0.1 ----

LobbyState clientLobby() {
  // The rows start empty, as they are before the host has sent anything. Id 3 makes row 2 this
  // client's own, and the table expects the host's attempt to close that row to be ignored.
  LobbyState s;
  s.isHost = false;
  s.ownId = 3;
  s.hostIp = hostIp;
  s.ownIp = aceIp;
  s.sessionName = "office";
  return s;
}

class ClientLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ClientLines, ActOnlyOnTheHostsLines) {
  // The same runner as for the host. The isHost flag and the addresses in the fixture decide how a
  // line is read, so the entry request that the host answers does nothing here.
  runCase(clientLobby(), GetParam());
}

// No case here expects a message, since a client only mirrors what it hears. A slot refresh ends
// with the row index and a ready figure, but "marlow,255,242,0,3,3,1,1" is expected to fill row 1
// without marking it ready; that mark comes with vx_playerReady. Indexes just past the end (row 8,
// id 9, map 5) are expected to change nothing. The loading, abort and connect lines cause an
// effect but leave the state alone.
INSTANTIATE_TEST_SUITE_P(
    Table, ClientLines,
    ::testing::Values(
        LineCase{"slotRefresh", hostIp, "vx_playerSlotRefresh marlow,255,242,0,3,3,1,1", none,
                 {"insert 1: marlow,255,242,0,3,3 @"},
                 [](LobbyState& s) { s.rows[1] = row("marlow", 3, 3, 255, 242, 0, ""); }},
        LineCase{"slotRefreshInCapitals", hostIp, "VX_PLAYERSLOTREFRESH marlow,255,242,0,3,3,1,1", none,
                 {"insert 1: marlow,255,242,0,3,3 @"},
                 [](LobbyState& s) { s.rows[1] = row("marlow", 3, 3, 255, 242, 0, ""); }},
        LineCase{"slotRefreshIndex8", hostIp, "vx_playerSlotRefresh marlow,255,242,0,3,3,8,1", none, none},
        LineCase{"slotRefreshMalformed", hostIp, "vx_playerSlotRefresh marlow,255,2y2,0,3,3,1,1", none, none},
        LineCase{"slotRefreshFromAStranger", strangerIp, "vx_playerSlotRefresh marlow,255,242,0,3,3,1,1", none,
                 none},
        LineCase{"otherRefreshCloses", hostIp, "vx_playerSlotOtherRefresh 4,0", none, {"closed 4"},
                 [](LobbyState& s) { s.rows[4].closed = true; }},
        LineCase{"otherRefreshOpens", hostIp, "vx_playerSlotOtherRefresh 4,1", none, {"open 4"},
                 [](LobbyState& s) { s.rows[4] = SlotRow{}; },
                 [](LobbyState& s) { s.rows[4] = row("Zed", 1, 1, 1, 1, 1, ""); }},
        LineCase{"otherRefreshOtherState", hostIp, "vx_playerSlotOtherRefresh 4,7", none, {"refresh 4"}},
        LineCase{"otherRefreshOfOwnRow", hostIp, "vx_playerSlotOtherRefresh 2,0", none, none},
        LineCase{"otherRefreshIndex8", hostIp, "vx_playerSlotOtherRefresh 8,0", none, none},
        LineCase{"mapChanged", hostIp, "vx_mapChanged 3 ", none, {"map 3"},
                 [](LobbyState& s) { s.mapIndex = 3; }},
        LineCase{"mapBeyondTheChoice", hostIp, "vx_mapChanged 5", none, none},
        LineCase{"mapMalformed", hostIp, "vx_mapChanged three", none, none},
        LineCase{"botLevel", hostIp, "vx_mapBotLevelChanged 2", none, {"botLevel 2"},
                 [](LobbyState& s) { s.botLevelIndex = 2; }},
        LineCase{"timeLimitTrimmed", hostIp, "vx_mapLimitTime  15 ", none, {"time '15'"},
                 [](LobbyState& s) { s.timeLimit = "15"; }},
        LineCase{"scoreLimit", hostIp, "vx_mapLimitScore 500", none, {"score '500'"},
                 [](LobbyState& s) { s.scoreLimit = "500"; }},
        LineCase{"chat", hostIp, "vx_chatMessage brennwick:  hello", none, {"chat brennwick:  hello"}},
        LineCase{"chatFromAStranger", strangerIp, "vx_chatMessage brennwick: hello", none, none},
        LineCase{"ready", hostIp, "vx_playerReady 1", none, {"ready 0"},
                 [](LobbyState& s) { s.rows[0].ready = true; }},
        LineCase{"readyBeyondTheRows", hostIp, "vx_playerReady 9", none, none},
        LineCase{"sessionClosed", hostIp, "vx_sessionClosed", none, {"close closedByHost"},
                 [](LobbyState& s) { s.closedByHost = true; }},
        LineCase{"kicked", hostIp, "vx_playerKicked", none, {"close kickedByHost"},
                 [](LobbyState& s) { s.kickedByHost = true; }},
        LineCase{"kickedByAStranger", strangerIp, "vx_playerKicked", none, none},
        LineCase{"loading", hostIp, "vx_svLoading", none, {"waiting"}},
        LineCase{"loadingAbort", hostIp, "vx_svLoadingAbort", none, {"abortWaiting"}},
        LineCase{"connect", hostIp, "vx_conenctToRunningGame", none, {"startGame"}},
        LineCase{"connectInCapitals", hostIp, "VX_CONENCTTORUNNINGGAME", none, {"startGame"}},
        LineCase{"hostLineAtAClient", hostIp, "vx_playerCanEnter Zed,0.1.0.0", none, none},
        LineCase{"beforeTheHostIsKnown", "", "vx_sessionClosed", none, none,
                 nullptr, [](LobbyState& s) { s.hostIp.clear(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Full state transfer ----

TEST(FullStateTransfer, EveryClientSeesTheRowsAndTheRequesterGetsSettingsAndReadyMarks) {
  const LobbyState host = hostLobby();
  // The engine callback is left empty, and calling an empty std::function throws, so this also
  // holds the request to not asking about the engine.
  const Reaction r = handleLobbyLine(host, HostContext{"0.1.0.0", {}}, boIp, "vx_playerWantPlayInfo");
  // Rows 0 to 3 are occupied and go out in full; rows 4 to 7 go out as index and state, 1 for open
  // and 0 for closed. Both groups reach all clients. The map, bot level, limits and ready marks go
  // to Bo alone, with the marks of marlow and Ace sent as ids 2 and 3 after the rows they belong
  // to.
  EXPECT_EQ(describe(r.send),
            (Lines{"allLines 10.0.0.3|10.0.0.4: vx_playerSlotRefresh brennwick,10,20,30,1,2,0,0 / "
                   "vx_playerSlotRefresh marlow,255,242,0,3,3,1,1 / vx_playerSlotRefresh Ace,1,2,3,4,5,2,1 / "
                   "vx_playerSlotRefresh Bo,7,8,9,5,1,3,0",
                   "allLines 10.0.0.3|10.0.0.4: vx_playerSlotOtherRefresh 4,1 / vx_playerSlotOtherRefresh 5,0 / "
                   "vx_playerSlotOtherRefresh 6,0 / vx_playerSlotOtherRefresh 7,0",
                   "peer 10.0.0.4: vx_mapChanged 2", "peer 10.0.0.4: vx_mapBotLevelChanged 1",
                   "peer 10.0.0.4: vx_mapLimitTime 10", "peer 10.0.0.4: vx_mapLimitScore 50",
                   "peer 10.0.0.4: vx_playerReady 2", "peer 10.0.0.4: vx_playerReady 3"}));
  EXPECT_TRUE(r.ui.empty());
  EXPECT_TRUE(r.state == host);
  // A requester that is no member still comes last, after every client.
  EXPECT_EQ(fullStateTransfer(host, strangerIp).front().to, (Lines{aceIp, boIp, strangerIp}));
}

TEST(FullStateTransfer, AClientThatReadsItMirrorsTheHost) {
  // What the host writes is what a client parses: Bo's lobby after the transfer shows the host's.
  const LobbyState host = hostLobby();
  // Turns the fixture into Bo's lobby with id 4, so his own row is 3. It starts with empty rows
  // and default settings, so whatever matches at the end must have come through the transfer.
  LobbyState bo = clientLobby();
  bo.ownId = 4;
  bo.ownIp = boIp;
  // Bo is a recipient of every message in this transfer, so all of them are played to him, in the
  // order they were sent.
  for (const Outgoing& o : fullStateTransfer(host, boIp)) {
    for (const std::string& line : o.lines) {
      // Framed and split as on the wire.
      LineSplitter splitter;
      std::vector<std::string> received;
      // The assertions end the test at once, so received[0] is read only when the frame gave
      // exactly one line.
      ASSERT_TRUE(splitter.feed(frameLine(line), received));
      ASSERT_EQ(received.size(), 1u);
      // Each line acts on the state the previous one left. The sender must be the host's address,
      // or the client would ignore the line.
      bo = handleLobbyLine(bo, HostContext{}, hostIp, received[0]).state;
    }
  }
  // Compares all rows, the open and closed ones included, after removing from the host's copy what
  // the protocol lines do not tell a client.
  for (int i = 0; i < kSlotCount; ++i) {
    SlotRow expected = host.rows[i];
    expected.ip.clear();         // a client knows no addresses
    expected.isBot = false;      // nor which rows are bots
    expected.botIndex = 0;
    EXPECT_TRUE(bo.rows[i] == expected) << "row " << i;
  }
  EXPECT_EQ(bo.mapIndex, 2);
  EXPECT_EQ(bo.botLevelIndex, 1);
  EXPECT_EQ(bo.timeLimit, "10");
  EXPECT_EQ(bo.scoreLimit, "50");
}

TEST(HostLines, AdmittedJoinerIsAnsweredItsIdAndCountsAsAClient) {
  // The slot is taken when the entry is handled, so a second joiner at once gets the next one.
  LobbyState s = hostLobby();
  // Gives the lobby a second free row, so rows 4 and 5 can take one joiner each.
  s.rows[5].closed = false;
  s.cleared = {"10.0.0.8", strangerIp};
  const HostContext host{"0.1.0.0", [] { return false; }};
  // Una takes row 4 and so gets id 5. The returned state has to be kept, because the handler
  // leaves the one passed in as it was.
  s = handleLobbyLine(s, host, "10.0.0.8", "vx_playerEnter Una,1,1,1,1,1").state;
  const Reaction second = handleLobbyLine(s, host, strangerIp, "vx_playerEnter Zed,2,2,2,2,2");
  // Una is already among the clients who are told about Zed, while Zed himself gets only his id, 6
  // for row 5.
  EXPECT_EQ(describe(second.send),
            (Lines{"clients 10.0.0.3|10.0.0.4|10.0.0.8: vx_chatMessage system: Zed entered the session",
                   "peer 10.0.0.9: vx_playerId 6"}));
  EXPECT_EQ(describe(handleLobbyLine(second.state, host, "10.0.0.8", "vx_playerId").send),
            (Lines{"peer 10.0.0.8: vx_playerId 5"}));
  // Four rows were occupied and two joined, which makes 6. The open slots are also 6 because that
  // count takes in occupied rows and leaves out only the closed ones, here rows 6 and 7.
  EXPECT_EQ(countPlayers(second.state), 6);
  EXPECT_EQ(countOpenSlots(second.state), 6);
  EXPECT_EQ(firstFreeSlot(second.state), -1);
  // Each entry used up its own clearance.
  EXPECT_TRUE(second.state.cleared.empty());
}

TEST(HostLines, PassedEntryChecksAreRememberedBoundedOldestFirst) {
  // Many machines may ask and never enter; the one that asked longest ago must ask again.
  LobbyState s = hostLobby();
  const HostContext host{"0.1.0.0", [] { return false; }};
  // The loop includes kMaxCleared, so it asks once more than can be remembered, and the last
  // request pushes out 10.0.1.0. All of them ask under the same name and pass, since a check does
  // not reserve the name.
  for (size_t i = 0; i <= kMaxCleared; ++i) {
    s = handleLobbyLine(s, host, "10.0.1." + std::to_string(i), "vx_playerCanEnter Zed,0.1.0.0").state;
  }
  s = handleLobbyLine(s, host, "10.0.1.3", "vx_playerCanEnter Zed,0.1.0.0").state;  // asked again: once
  ASSERT_EQ(s.cleared.size(), kMaxCleared);
  EXPECT_EQ(s.cleared.front(), "10.0.1.1");
  // The forgotten address gets no answer. The reaction is thrown away, so s keeps its free row for
  // the next line.
  EXPECT_TRUE(handleLobbyLine(s, host, "10.0.1.0", "vx_playerEnter Zed,1,1,1,1,1").send.empty());
  // Any answer will do here, as an address without clearance gets none. The limit has to be at
  // least 16 for this address to have asked at all.
  EXPECT_FALSE(handleLobbyLine(s, host, "10.0.1.16", "vx_playerEnter Zed,1,1,1,1,1").send.empty());
}

TEST(Discovery, TheHostsReplyCountsItsSlotsAndNamesItsState) {
  LobbyState s = hostLobby();
  // The figures are 5 rows not closed (0 to 4) and 4 of them occupied, with the host and the bot
  // counted as players.
  EXPECT_EQ(sessionReplyFor(s, "test room", hostIp), "vxSession,office, test room, 5,4, 10.0.0.1, open");
  closeSlot(s.rows[1]);  // a closed bot's row counts for neither figure
  s.sessionState = SessionState::loading;
  // Parses the host's own reply, so writer and reader are checked against each other. The reply
  // has a blank before the state, and the parsed state is expected without it.
  const auto parsed = parseSessionReply(sessionReplyFor(s, "test room", hostIp));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->playersMax, "4");
  EXPECT_EQ(parsed->playersCurrent, "3");
  EXPECT_EQ(parsed->state, "loading");
}

// ---- The joiner in the session list ----

struct JoinerCase {
  // A case gives both complete states, before and after, instead of a change to apply. An answer
  // that must be ignored has the same state on both sides and no effects.
  const char* name;
  JoinerState before;
  const char* sender;
  const char* line;
  JoinerState after;
  Lines effects;
};

void PrintTo(const JoinerCase& c, std::ostream* os) {
  *os << c.name;
}

class JoinerLines : public ::testing::TestWithParam<JoinerCase> {};

TEST_P(JoinerLines, RecordTheAnswer) {
  const JoinerCase& c = GetParam();
  const JoinerReaction r = handleJoinerLine(c.before, c.sender, c.line);
  EXPECT_TRUE(r.state == c.after);
  EXPECT_EQ(describe(r.ui), c.effects);
}

JoinerState askedOf(const char* host) {
  JoinerState s;
  // Uses the joiner's own askHost instead of setting fields by hand, so the cases start from
  // exactly the state a real request leaves.
  askHost(s, host);
  return s;
}

// The constants below copy this one while they are being initialised, so it has to stay above
// them: objects in one source file are initialised in the order they are defined.
const JoinerState asked = askedOf(hostIp);
const JoinerState answered = [] {
  JoinerState s = asked;
  // The state after a refusal: the answer is in and the joiner is idle again, so a second refusal
  // finds nothing to answer and shows no second message.
  s.answered = true;
  s.stage = JoinStage::idle;
  return s;
}();
// The state after an acceptance. An id of 0 means that none has been assigned yet, which fits
// because ids start at 1.
JoinerState acceptedAs(const char* session, int id = 0) {
  JoinerState s = asked;
  s.answered = s.accepted = true;
  s.stage = JoinStage::entering;
  s.acceptingHost = hostIp;
  s.acceptedSession = session;
  s.assignedId = id;
  return s;
}
const JoinerState accepted = acceptedAs("office");

// A refusal with an unknown code still ends the request but shows no message, while one whose code
// is no number leaves it pending. An id counts only after the acceptance, from the accepting host,
// and within 1 to 8.
INSTANTIATE_TEST_SUITE_P(
    Table, JoinerLines,
    ::testing::Values(
        JoinerCase{"refusedFull", asked, hostIp, "vx_playerEnterNo 0", answered, {"message 110"}},
        JoinerCase{"refusedVersion", asked, hostIp, "VX_PLAYERENTERNO  4 ", answered, {"message 114"}},
        JoinerCase{"refusedWithAnUnknownCode", asked, hostIp, "vx_playerEnterNo 7", answered, {}},
        JoinerCase{"refusalMalformed", asked, hostIp, "vx_playerEnterNo four", asked, {}},
        JoinerCase{"acceptedWithTheSessionName", asked, hostIp, "vx_playerEnterOk office", accepted, {}},
        JoinerCase{"acceptedWithoutName", asked, hostIp, "vx_playerEnterOk", acceptedAs(""), {}},
        JoinerCase{"id", accepted, hostIp, "vx_playerId 5", acceptedAs("office", 5), {}},
        JoinerCase{"idFromAnotherMachine", accepted, strangerIp, "vx_playerId 5", accepted, {}},
        JoinerCase{"idBeforeAcceptance", asked, hostIp, "vx_playerId 5", asked, {}},
        JoinerCase{"idBeyondTheRows", accepted, hostIp, "vx_playerId 9", accepted, {}},
        JoinerCase{"idZero", accepted, hostIp, "vx_playerId 0", accepted, {}},
        JoinerCase{"lobbyLineInTheList", accepted, hostIp, "vx_sessionClosed", accepted, {}},
        // A full lobby may still refuse the entry itself.
        JoinerCase{"refusedAfterAcceptance", accepted, hostIp, "vx_playerEnterNo 0",
                   [] {
                     JoinerState s = accepted;
                     // Only the stage goes back to idle; the accepted flag, the host and the
                     // session name stay. Whoever wants to know whether entry is still under way
                     // has to look at the stage, not at the flag.
                     s.stage = JoinStage::idle;
                     return s;
                   }(),
                   {"message 110"}},
        // Answers of anyone but the host asked, or when nobody was asked, or after the answer came.
        JoinerCase{"acceptanceFromAStranger", asked, strangerIp, "vx_playerEnterOk trap", asked, {}},
        JoinerCase{"refusalFromAStranger", asked, strangerIp, "vx_playerEnterNo 0", asked, {}},
        JoinerCase{"acceptanceUnasked", JoinerState{}, strangerIp, "vx_playerEnterOk trap", JoinerState{}, {}},
        JoinerCase{"refusalUnasked", JoinerState{}, hostIp, "vx_playerEnterNo 0", JoinerState{}, {}},
        JoinerCase{"idUnasked", JoinerState{}, hostIp, "vx_playerId 2", JoinerState{}, {}},
        JoinerCase{"refusalAfterTheRefusal", answered, hostIp, "vx_playerEnterNo 0", answered, {}},
        JoinerCase{"secondAcceptance", accepted, hostIp, "vx_playerEnterOk other", accepted, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
