#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "multiplayer/lobbyProtocol.h"
#include "multiplayer/lobbyState.h"

// The lobby's message handlers as functions: (state, sender's address, line) -> (new state, lines to
// send, effects for the UI thread). Nothing here opens a socket, touches a widget or reads a file, so
// a connection thread may run a handler under the lobby's lock, send what it returns and hand the
// effects to the UI thread in the order its lines arrived.
//
// Who may say what is decided here, from addresses alone: a client takes host-only lines from its
// host's address only; the host lets enter only an address that passed the entry check, once; it takes
// chat and state requests from members only (a player's row at the sender's address), and a ready or
// leave notice only for the sender's own slot, a player's slot from row 1 on (never the host's row or
// a bot's); a joiner takes answers only from the host it asked, while it waits for them; a slot index or player id outside the
// eight rows is ignored; a field that does not convert drops the whole line. A line that is ignored or
// dropped gives back the state unchanged and nothing to send or do.
namespace lobby {

// How a message leaves, named as the transport's delivery modes; each has its own log code there.
enum class Delivery {
  sendToPeer,       // each line on a connection of its own, to each address
  sendLinesToPeer,  // all lines on one connection
  sendToClients,    // each line on a connection of its own, to each address in row order
  forwardToClients, // as sendToClients, the sender left out
  sendLinesToAll,   // all lines on one connection per address, the requester last
  sendToHost,       // a joiner's line to the host it asks
};

// The addresses are resolved when the message is made, from the state before the line changed it
// ("the clients already present"). An empty address list is never produced.
struct Outgoing {
  Delivery mode = Delivery::sendToPeer;
  std::vector<std::string> to;
  std::vector<std::string> lines;  // without line ends
  bool operator==(const Outgoing&) const = default;
};

// What the UI thread does for a line, in line order. The row effects mean "show the row so and
// refresh it"; none of them sends anything (what must be sent is already in the outgoing list).
namespace ui {
struct InsertSlot {  // fill the row with setPlayer (the lobby's insert queue)
  TInsertFormat record;
  bool operator==(const InsertSlot&) const = default;
};
struct AddChatLine {
  std::string line;
  bool operator==(const AddChatLine&) const = default;
};
struct ShowSlotOpen {
  int slot = 0;
  bool operator==(const ShowSlotOpen&) const = default;
};
struct ShowSlotClosed {
  int slot = 0;
  bool operator==(const ShowSlotClosed&) const = default;
};
struct RefreshRow {
  int slot = 0;
  bool operator==(const RefreshRow&) const = default;
};
struct SetReady {
  int slot = 0;
  bool operator==(const SetReady&) const = default;
};
struct SelectMap {
  int index = 0;
  bool operator==(const SelectMap&) const = default;
};
struct SelectBotLevel {
  int index = 0;
  bool operator==(const SelectBotLevel&) const = default;
};
struct SetTimeLimit {
  std::string text;
  bool operator==(const SetTimeLimit&) const = default;
};
struct SetScoreLimit {
  std::string text;
  bool operator==(const SetScoreLimit&) const = default;
};
enum class CloseReason { closedByHost, kickedByHost };
struct CloseLobby {  // without the question; then message 124 or 125
  CloseReason reason = CloseReason::closedByHost;
  bool operator==(const CloseLobby&) const = default;
};
struct ShowWaiting {  // hide the lobby, show the waiting window
  bool operator==(const ShowWaiting&) const = default;
};
struct AbortWaiting {  // message 127, close the waiting window, leave quietly
  bool operator==(const AbortWaiting&) const = default;
};
struct StartClientGame {  // close the waiting window, start the engine as client, leave quietly
  bool operator==(const StartClientGame&) const = default;
};
struct ShowMessage {  // an information box with a language message
  int message = 0;
  bool operator==(const ShowMessage&) const = default;
};
}  // namespace ui

using UiEffect = std::variant<ui::InsertSlot, ui::AddChatLine, ui::ShowSlotOpen, ui::ShowSlotClosed,
                              ui::RefreshRow, ui::SetReady, ui::SelectMap, ui::SelectBotLevel,
                              ui::SetTimeLimit, ui::SetScoreLimit, ui::CloseLobby, ui::ShowWaiting,
                              ui::AbortWaiting, ui::StartClientGame, ui::ShowMessage>;

struct Reaction {
  LobbyState state;
  std::vector<Outgoing> send;  // in sending order
  std::vector<UiEffect> ui;    // in applying order
};

// What the host's entry check needs from outside the lobby.
struct HostContext {
  std::string menuVersion;
  // Asked only for an entry request; an engine process running on this machine refuses entry.
  std::function<bool()> engineRunning;
};

// The lobby window's command server: the host's table when state.isHost, the client's otherwise.
Reaction handleLobbyLine(const LobbyState& state, const HostContext& host, std::string_view sender,
                         std::string_view line);

// The whole lobby for a client at `requester`: slot lines to every client and then to the requester,
// the settings and ready marks to the requester alone.
std::vector<Outgoing> fullStateTransfer(const LobbyState& state, std::string_view requester);

// Lines the host builds from its slots, also for its own announcements.
std::string slotRefreshLine(const SlotRow& row, int index);
std::string slotOtherRefreshLine(int index, bool open);
// name + ": " + text, the form of every chat line.
std::string chatLine(std::string_view name, std::string_view text);
// The host's answer to a discovery request: its slots counted, its session state as a word. The map
// name is the text the host's map choice shows; the address is the one the request can reach us at.
std::string sessionReplyFor(const LobbyState& state, std::string_view mapName, std::string_view hostAddress);
// One line to every client present (sendToClients); no message when there is none.
std::vector<Outgoing> toClients(const LobbyState& state, std::string line);

// Where the joiner's entry request stands: none out; asked, waiting for the host's yes or no;
// entering, the host said yes and we wait for our id (a full lobby may still say no).
enum class JoinStage { idle, asked, entering };

// The joiner in the session list, from its entry request until it has a player id.
struct JoinerState {
  bool answered = false;
  bool accepted = false;
  std::string acceptingHost;
  std::string acceptedSession;
  int assignedId = 0;
  JoinStage stage = JoinStage::idle;
  std::string askedHost;  // where the entry request went
  bool operator==(const JoinerState&) const = default;
};

// A new entry request to `address`: what an earlier one left is forgotten, and only that address's
// answers count from now on.
void askHost(JoinerState& s, std::string_view address);

struct JoinerReaction {
  JoinerState state;
  std::vector<UiEffect> ui;
};

// The session list's command server: the answers of the host asked, while the request is out.
JoinerReaction handleJoinerLine(const JoinerState& state, std::string_view sender, std::string_view line);

}  // namespace lobby
