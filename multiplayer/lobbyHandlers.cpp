#include "multiplayer/lobbyHandlers.h"

#include <algorithm>
#include <optional>

#include "settings/iniDocument.h"

namespace lobby {
namespace {

// A CR inside a received line is part of it (only the one before LF ends it), but every line we send
// has its line breaks made blanks. Received texts are read the same way, so that the host holds and
// shows a name or a chat text exactly as its clients will get it, and no text of a peer shows as two
// lines (a second one that could pass for a system message).
std::string withoutLineBreaks(std::string_view line) {
  std::string out(line);
  std::replace(out.begin(), out.end(), '\r', ' ');
  return out;
}

// One line being handled: the reaction starts as "nothing happens" and each handler adds to it.
struct Call {
  const HostContext& host;
  std::string_view sender;
  std::string parameters;
  Reaction r;
};

using Handler = void (*)(Call&);

struct Entry {
  std::string_view word;
  Handler handler;
};

void toPeer(Call& c, std::string line) {
  c.r.send.push_back({Delivery::sendToPeer, {std::string(c.sender)}, {std::move(line)}});
}

void sendTo(Call& c, Delivery mode, std::vector<std::string> to, std::string line) {
  if (to.empty()) return;
  c.r.send.push_back({mode, std::move(to), {std::move(line)}});
}

// A colour component arrives as a number and is stored as a byte; one outside 0..255 does not convert.
std::optional<std::uint8_t> popColour(std::string& rest) {
  const std::optional<int> v = popNumber(rest);
  if (!v || *v < 0 || *v > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*v);
}

// name, red, green, blue, ship, avatar: the player part of an entry and of a slot refresh.
std::optional<TInsertFormat> popPlayer(std::string& rest) {
  TInsertFormat p;
  p.name = popField(rest);
  const auto red = popColour(rest);
  const auto green = popColour(rest);
  const auto blue = popColour(rest);
  const auto ship = popNumber(rest);
  const auto avatar = popNumber(rest);
  if (!red || !green || !blue || !ship || !avatar) return std::nullopt;
  p.red = *red;
  p.green = *green;
  p.blue = *blue;
  p.ship = *ship;
  p.avatar = *avatar;
  return p;
}

// The slot a ready or leave notice may speak for: the sender's own, a player's row from 1 on.
bool sendersSlot(const LobbyState& s, int index, std::string_view sender) {
  return index >= 1 && memberSlot(s, sender) == index;
}

bool isMember(const LobbyState& s, std::string_view sender) {
  return memberSlot(s, sender) >= 0;
}

// A chat line of the host's own: shown here and sent to every client present.
void hostChat(Call& c, const std::string& line) {
  c.r.ui.push_back(ui::AddChatLine{line});
  sendTo(c, Delivery::sendToClients, clientAddresses(c.r.state), buildLine(cmd::chatMessage, line));
}

// ---- The host's table ----

void onPlayerCanEnter(Call& c) {
  const LobbyState& s = c.r.state;
  int refusal = -1;
  if (firstFreeSlot(s) < 0) {
    refusal = 0;
  } else if (s.sessionState == SessionState::loading || s.sessionState == SessionState::running ||
             (c.host.engineRunning && c.host.engineRunning())) {
    // The state covers the moment after the engine's start before its process can be seen.
    refusal = 1;
  } else {
    std::string rest = c.parameters;
    if (nameTaken(s, popField(rest))) {
      refusal = 3;
    } else {
      // The version is what follows the first comma, less anything up to a further comma.
      const size_t comma = c.parameters.find(',');
      std::string version = comma == std::string::npos ? std::string() : c.parameters.substr(comma + 1);
      const size_t further = version.find(',');
      if (further != std::string::npos) version.erase(0, further + 1);
      if (version != c.host.menuVersion) refusal = 4;
    }
  }
  if (refusal >= 0) {
    toPeer(c, buildLine(cmd::playerEnterNo, std::to_string(refusal)));
    return;
  }
  std::vector<std::string>& cleared = c.r.state.cleared;
  if (std::find(cleared.begin(), cleared.end(), c.sender) == cleared.end()) {
    if (cleared.size() >= kMaxCleared) cleared.erase(cleared.begin());
    cleared.emplace_back(c.sender);
  }
  toPeer(c, buildLine(cmd::playerEnterOk, c.r.state.sessionName));
}

// Only an address that passed the entry check enters, and only once: the check is what refuses a
// taken name or another version, and one machine must not take every slot.
void onPlayerEnter(Call& c) {
  std::vector<std::string>& cleared = c.r.state.cleared;
  const auto pass = std::find(cleared.begin(), cleared.end(), c.sender);
  if (pass == cleared.end()) return;
  const int slot = firstFreeSlot(c.r.state);
  if (slot < 0) {
    cleared.erase(pass);
    toPeer(c, buildLine(cmd::playerEnterNo, "0"));
    return;
  }
  std::string rest = c.parameters;
  std::optional<TInsertFormat> record = popPlayer(rest);  // a seventh field is no concern of ours
  if (!record) return;
  cleared.erase(pass);
  if (isMember(c.r.state, c.sender)) return;
  // Another joiner may have taken the name since the check.
  if (nameTaken(c.r.state, record->name)) {
    toPeer(c, buildLine(cmd::playerEnterNo, "3"));
    return;
  }
  record->slotIndex = slot;
  record->address = std::string(c.sender);
  // The clients already present hear of the newcomer; the newcomer itself does not.
  const std::vector<std::string> present = clientAddresses(c.r.state);
  setPlayer(c.r.state.rows[slot], *record);
  c.r.ui.push_back(ui::InsertSlot{*record});
  const std::string chat = chatLine("system", record->name + " entered the session");
  c.r.ui.push_back(ui::AddChatLine{chat});
  sendTo(c, Delivery::sendToClients, present, buildLine(cmd::chatMessage, chat));
  toPeer(c, buildLine(cmd::playerId, std::to_string(slot + 1)));
}

void onPlayerId(Call& c) {
  const LobbyState& s = c.r.state;
  for (int i = 1; i < kSlotCount; ++i) {
    if (s.rows[i].holdsPlayer() && s.rows[i].ip == c.sender) {
      toPeer(c, buildLine(cmd::playerId, std::to_string(i + 1)));
      return;
    }
  }
}

// The whole lobby goes to every member at once: only a member may ask for it.
void onPlayerWantPlayInfo(Call& c) {
  if (!isMember(c.r.state, c.sender)) return;
  c.r.send = fullStateTransfer(c.r.state, c.sender);
}

// Only a member's chat reaches the others: anyone else could speak as "system".
void onHostChatMessage(Call& c) {
  if (!isMember(c.r.state, c.sender)) return;
  c.r.ui.push_back(ui::AddChatLine{c.parameters});
  sendTo(c, Delivery::forwardToClients, clientAddresses(c.r.state, c.sender),
         buildLine(cmd::chatMessage, c.parameters));
}

void onHostPlayerReady(Call& c) {
  const std::optional<int> id = parseNumber(c.parameters);
  if (!id || !sendersSlot(c.r.state, *id - 1, c.sender)) return;
  const int slot = *id - 1;
  c.r.state.rows[slot].ready = true;
  c.r.ui.push_back(ui::SetReady{slot});
  sendTo(c, Delivery::sendToClients, clientAddresses(c.r.state), buildLine(cmd::playerReady, std::to_string(*id)));
}

void onPlayerLeft(Call& c) {
  const std::optional<int> slot = parseNumber(c.parameters);
  if (!slot || !sendersSlot(c.r.state, *slot, c.sender)) return;
  hostChat(c, chatLine("system", c.r.state.rows[*slot].playerName + " has left the game"));
  // The leaver is still among the addressees: its address is cleared with the slot.
  const std::vector<std::string> to = clientAddresses(c.r.state);
  openSlot(c.r.state.rows[*slot]);
  c.r.ui.push_back(ui::ShowSlotOpen{*slot});
  sendTo(c, Delivery::sendToClients, to, slotOtherRefreshLine(*slot, true));
}

constexpr Entry hostTable[] = {
    {cmd::playerCanEnter, onPlayerCanEnter},
    {cmd::playerEnter, onPlayerEnter},
    {cmd::chatMessage, onHostChatMessage},
    {cmd::playerWantPlayInfo, onPlayerWantPlayInfo},
    {cmd::playerLeft, onPlayerLeft},
    {cmd::playerReady, onHostPlayerReady},
    {cmd::playerId, onPlayerId},
};

// ---- A client's table (every line from the host's address only) ----

void onSlotRefresh(Call& c) {
  std::string rest = c.parameters;
  std::optional<TInsertFormat> record = popPlayer(rest);
  const std::optional<int> slot = popNumber(rest);  // the ready field after it is not used
  if (!record || !slot || !validSlot(*slot)) return;
  record->slotIndex = *slot;
  setPlayer(c.r.state.rows[*slot], *record);
  c.r.ui.push_back(ui::InsertSlot{*record});
}

void onSlotOtherRefresh(Call& c) {
  std::string rest = c.parameters;
  const std::optional<int> slot = popNumber(rest);
  const std::string state = popField(rest);
  if (!slot || !validSlot(*slot) || *slot + 1 == c.r.state.ownId) return;
  SlotRow& row = c.r.state.rows[*slot];
  if (state == "0") {
    closeSlot(row);
    c.r.ui.push_back(ui::ShowSlotClosed{*slot});
  } else if (state == "1") {
    openSlot(row);
    c.r.ui.push_back(ui::ShowSlotOpen{*slot});
  } else {
    c.r.ui.push_back(ui::RefreshRow{*slot});
  }
}

// A choice position outside the choice's entries is ignored, as a slot index outside the rows is.
void onMapChanged(Call& c) {
  const std::optional<int> index = parseNumber(c.parameters);
  if (!index || *index < 0 || *index >= kMapCount) return;
  c.r.state.mapIndex = *index;
  c.r.ui.push_back(ui::SelectMap{*index});
}

void onMapBotLevelChanged(Call& c) {
  const std::optional<int> index = parseNumber(c.parameters);
  if (!index || *index < 0 || *index >= kBotLevelCount) return;
  c.r.state.botLevelIndex = *index;
  c.r.ui.push_back(ui::SelectBotLevel{*index});
}

void onMapLimitTime(Call& c) {
  c.r.state.timeLimit = settings::trimBlanks(c.parameters);
  c.r.ui.push_back(ui::SetTimeLimit{c.r.state.timeLimit});
}

void onMapLimitScore(Call& c) {
  c.r.state.scoreLimit = settings::trimBlanks(c.parameters);
  c.r.ui.push_back(ui::SetScoreLimit{c.r.state.scoreLimit});
}

void onClientChatMessage(Call& c) {
  c.r.ui.push_back(ui::AddChatLine{c.parameters});
}

void onClientPlayerReady(Call& c) {
  const std::optional<int> id = parseNumber(c.parameters);
  if (!id || !validSlot(*id - 1)) return;
  c.r.state.rows[*id - 1].ready = true;
  c.r.ui.push_back(ui::SetReady{*id - 1});
}

void onSessionClosed(Call& c) {
  c.r.state.closedByHost = true;
  c.r.ui.push_back(ui::CloseLobby{ui::CloseReason::closedByHost});
}

void onPlayerKicked(Call& c) {
  c.r.state.kickedByHost = true;
  c.r.ui.push_back(ui::CloseLobby{ui::CloseReason::kickedByHost});
}

void onSvLoading(Call& c) {
  c.r.ui.push_back(ui::ShowWaiting{});
}

void onSvLoadingAbort(Call& c) {
  c.r.ui.push_back(ui::AbortWaiting{});
}

void onConnectToRunningGame(Call& c) {
  c.r.ui.push_back(ui::StartClientGame{});
}

constexpr Entry clientTable[] = {
    {cmd::mapChanged, onMapChanged},
    {cmd::mapBotLevelChanged, onMapBotLevelChanged},
    {cmd::mapLimitTime, onMapLimitTime},
    {cmd::mapLimitScore, onMapLimitScore},
    {cmd::chatMessage, onClientChatMessage},
    {cmd::playerSlotRefresh, onSlotRefresh},
    {cmd::playerSlotOtherRefresh, onSlotOtherRefresh},
    {cmd::sessionClosed, onSessionClosed},
    {cmd::playerKicked, onPlayerKicked},
    {cmd::playerReady, onClientPlayerReady},
    {cmd::conenctToRunningGame, onConnectToRunningGame},
    {cmd::svLoading, onSvLoading},
    {cmd::svLoadingAbort, onSvLoadingAbort},
};

template <size_t N>
Handler find(const Entry (&table)[N], std::string_view word) {
  for (const Entry& e : table) {
    if (sameCommand(word, e.word)) return e.handler;
  }
  return nullptr;
}

}  // namespace

Reaction handleLobbyLine(const LobbyState& state, const HostContext& host, std::string_view sender,
                         std::string_view line) {
  CommandLine l = splitCommand(withoutLineBreaks(line));
  Handler h = nullptr;
  if (state.isHost) {
    h = find(hostTable, l.command);
  } else if (!state.hostIp.empty() && sender == state.hostIp) {
    h = find(clientTable, l.command);
  }
  Call c{host, sender, std::move(l.parameters), Reaction{state, {}, {}}};
  if (h) h(c);
  return std::move(c.r);
}

std::string slotRefreshLine(const SlotRow& row, int index) {
  return buildLine(cmd::playerSlotRefresh, row.playerName + "," + std::to_string(row.red) + "," +
                                               std::to_string(row.green) + "," + std::to_string(row.blue) +
                                               "," + std::to_string(row.ship) + "," +
                                               std::to_string(row.avatar) + "," + std::to_string(index) +
                                               "," + (row.ready ? "1" : "0"));
}

std::string slotOtherRefreshLine(int index, bool open) {
  return buildLine(cmd::playerSlotOtherRefresh, std::to_string(index) + (open ? ",1" : ",0"));
}

std::string chatLine(std::string_view name, std::string_view text) {
  std::string line(name);
  line += ": ";
  line += text;
  return line;
}

std::string sessionReplyFor(const LobbyState& state, std::string_view mapName, std::string_view hostAddress) {
  return buildSessionReply(state.sessionName, mapName, countOpenSlots(state), countPlayers(state), hostAddress,
                           sessionStateWord(state.sessionState));
}

std::vector<Outgoing> toClients(const LobbyState& state, std::string line) {
  std::vector<std::string> to = clientAddresses(state);
  if (to.empty()) return {};
  return {Outgoing{Delivery::sendToClients, std::move(to), {std::move(line)}}};
}

std::vector<Outgoing> fullStateTransfer(const LobbyState& state, std::string_view requester) {
  std::vector<std::string> slotBlock;
  std::vector<std::string> otherBlock;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotRow& row = state.rows[i];
    if (!row.closed && row.occupied) {
      slotBlock.push_back(slotRefreshLine(row, i));
    } else {
      otherBlock.push_back(slotOtherRefreshLine(i, !row.closed));
    }
  }
  // Every present client sees the rows again, the requester last. The host's own row is left out: the
  // lines would only come back to our own server, which ignores them.
  std::vector<std::string> to = clientAddresses(state, requester);
  to.emplace_back(requester);

  std::vector<Outgoing> out;
  for (std::vector<std::string>* block : {&slotBlock, &otherBlock}) {
    if (!block->empty()) out.push_back({Delivery::sendLinesToAll, to, std::move(*block)});
  }
  const std::string peer(requester);
  auto one = [&](std::string line) { out.push_back({Delivery::sendToPeer, {peer}, {std::move(line)}}); };
  one(buildLine(cmd::mapChanged, std::to_string(state.mapIndex)));
  one(buildLine(cmd::mapBotLevelChanged, std::to_string(state.botLevelIndex)));
  one(buildLine(cmd::mapLimitTime, state.timeLimit));
  one(buildLine(cmd::mapLimitScore, state.scoreLimit));
  for (int i = 0; i < kSlotCount; ++i) {
    if (state.rows[i].ready) one(buildLine(cmd::playerReady, std::to_string(i + 1)));
  }
  return out;
}

void askHost(JoinerState& s, std::string_view address) {
  s = JoinerState{};
  s.stage = JoinStage::asked;
  s.askedHost = std::string(address);
}

JoinerReaction handleJoinerLine(const JoinerState& state, std::string_view sender, std::string_view line) {
  const CommandLine l = splitCommand(withoutLineBreaks(line));
  JoinerReaction r{state, {}};
  // Answers count only from the host we asked, and only while we wait for them: anyone on the LAN
  // could otherwise pull us into a lobby of theirs or raise a box per line.
  if (state.stage == JoinStage::idle || sender != state.askedHost) return r;
  if (sameCommand(l.command, cmd::playerEnterNo)) {
    const std::optional<int> code = parseNumber(l.parameters);
    if (!code) return r;
    r.state.answered = true;
    r.state.stage = JoinStage::idle;
    if (*code >= 0 && *code <= 4) r.ui.push_back(ui::ShowMessage{110 + *code});
  } else if (sameCommand(l.command, cmd::playerEnterOk)) {
    if (state.stage != JoinStage::asked) return r;
    r.state.answered = true;
    r.state.accepted = true;
    r.state.stage = JoinStage::entering;
    r.state.acceptingHost = std::string(sender);
    r.state.acceptedSession = l.parameters;
  } else if (sameCommand(l.command, cmd::playerId)) {
    const std::optional<int> id = parseNumber(l.parameters);
    if (state.stage != JoinStage::entering || !id || !validSlot(*id - 1)) return r;
    r.state.assignedId = *id;
  }
  return r;
}

}  // namespace lobby
