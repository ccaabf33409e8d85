// The lobby's handlers fed a session of lines from several addresses, as the host, as a client and as
// a joiner in the session list. Whatever peers say, the lobby stays a lobby: rows in range and
// consistent, the host's own row untouched, nothing sent that a peer could not read.
//
// Input: the first line names the side ("host", "client", "joiner"); each further line is one message,
// its first byte choosing the sender (a digit: the host, the players', strangers' and the bots' address;
// a connection always has a peer address, so none is empty).
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzzCheck.h"
#include "multiplayer/lobbyHandlers.h"

using namespace lobby;

namespace {

const char* const senders[] = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5",
                               "10.0.0.6", "10.0.0.7", "10.0.0.9", "127.0.0.1", "10.0.0.8"};

SlotRow player(const char* name, const char* ip) {
  SlotRow r;
  r.playerName = name;
  r.ip = ip;
  r.occupied = true;
  return r;
}

LobbyState hostLobby() {
  LobbyState s;
  s.isHost = true;
  s.ownId = 1;
  s.ownIp = s.hostIp = senders[0];
  s.ownName = "brennwick";
  s.sessionName = "office";
  s.sessionState = SessionState::open;
  s.rows[0] = player("brennwick", senders[0]);
  s.rows[1] = player("marlow", "127.0.0.1");
  s.rows[1].isBot = true;
  s.rows[1].ready = true;
  s.rows[2] = player("Ace", senders[2]);
  s.rows[3] = player("Bo", senders[3]);
  s.rows[7].closed = true;
  s.timeLimit = "10";
  s.scoreLimit = "50";
  return s;
}

LobbyState clientLobby() {
  LobbyState s;
  s.ownId = 3;
  s.hostIp = senders[0];
  s.ownIp = senders[2];
  s.sessionName = "office";
  return s;
}

struct CheckEffect {
  void operator()(const ui::InsertSlot& e) const { FUZZ_CHECK(validSlot(e.record.slotIndex)); }
  void operator()(const ui::ShowSlotOpen& e) const { FUZZ_CHECK(validSlot(e.slot)); }
  void operator()(const ui::ShowSlotClosed& e) const { FUZZ_CHECK(validSlot(e.slot)); }
  void operator()(const ui::RefreshRow& e) const { FUZZ_CHECK(validSlot(e.slot)); }
  void operator()(const ui::SetReady& e) const { FUZZ_CHECK(validSlot(e.slot)); }
  void operator()(const ui::SelectMap& e) const { FUZZ_CHECK(e.index >= 0 && e.index < kMapCount); }
  void operator()(const ui::SelectBotLevel& e) const { FUZZ_CHECK(e.index >= 0 && e.index < kBotLevelCount); }
  void operator()(const ui::AddChatLine& e) const { FUZZ_CHECK(e.line.find('\n') == std::string::npos); }
  void operator()(const ui::SetTimeLimit& e) const { FUZZ_CHECK(e.text.find('\n') == std::string::npos); }
  void operator()(const ui::SetScoreLimit& e) const { FUZZ_CHECK(e.text.find('\n') == std::string::npos); }
  void operator()(const ui::ShowMessage& e) const { FUZZ_CHECK(e.message >= 100 && e.message <= 200); }
  template <class Other>
  void operator()(const Other&) const {}
};

void checkSends(const std::vector<Outgoing>& send) {
  for (const Outgoing& o : send) {
    FUZZ_CHECK(!o.to.empty());
    FUZZ_CHECK(!o.lines.empty());
    for (const std::string& a : o.to) FUZZ_CHECK(!a.empty());
    // On the wire each message is one line, none longer than a peer takes (it would drop the
    // connection): a line break inside a relayed text must not start a line of its own.
    LineSplitter peer;
    std::vector<std::string> received;
    FUZZ_CHECK(peer.feed(frameLines(o.lines), received));
    FUZZ_CHECK(received.size() == o.lines.size());
  }
}

void checkLobby(const LobbyState& s, const LobbyState& start) {
  FUZZ_CHECK(s.isHost == start.isHost);
  FUZZ_CHECK(s.ownId == start.ownId);
  FUZZ_CHECK(s.hostIp == start.hostIp);
  FUZZ_CHECK(s.mapIndex >= 0 && s.mapIndex < kMapCount);
  FUZZ_CHECK(s.botLevelIndex >= 0 && s.botLevelIndex < kBotLevelCount);
  FUZZ_CHECK(countPlayers(s) + countFreeSlots(s) == countOpenSlots(s));
  FUZZ_CHECK(countOpenSlots(s) <= kSlotCount);
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotRow& r = s.rows[static_cast<size_t>(i)];
    // A name with a comma would shift every field after it in the slot lines the host sends.
    FUZZ_CHECK(r.playerName.find(',') == std::string::npos);
    FUZZ_CHECK(r.playerName.find_first_of("\r\n") == std::string::npos);
    if (s.isHost && r.holdsPlayer() && i > 0) FUZZ_CHECK(!r.ip.empty());
  }
  // Only the host itself changes its own row.
  if (s.isHost) FUZZ_CHECK(s.rows[0] == start.rows[0]);
  for (const std::string& a : clientAddresses(s)) FUZZ_CHECK(!a.empty());
}

void runLobby(LobbyState s, const std::vector<std::pair<std::string, std::string>>& messages) {
  const LobbyState start = s;
  HostContext host{"0.1.0.0", [] { return false; }};
  for (const auto& [sender, line] : messages) {
    Reaction r = handleLobbyLine(s, host, sender, line);
    checkSends(r.send);
    for (const UiEffect& e : r.ui) std::visit(CheckEffect{}, e);
    s = std::move(r.state);
    checkLobby(s, start);
    if (s.isHost) {
      checkSends(fullStateTransfer(s, sender));
      // What a joiner reads of us is what we hold.
      const auto reply = parseSessionReply(sessionReplyFor(s, "Canyon", s.ownIp));
      FUZZ_CHECK(reply && reply->playersMax == std::to_string(countOpenSlots(s)) &&
                 reply->playersCurrent == std::to_string(countPlayers(s)));
    }
  }
}

void runJoiner(const std::vector<std::pair<std::string, std::string>>& messages) {
  JoinerState s;
  for (const auto& [sender, line] : messages) {
    JoinerReaction r = handleJoinerLine(s, sender, line);
    for (const UiEffect& e : r.ui) std::visit(CheckEffect{}, e);
    // Only the host that accepted us hands out our id.
    if (r.state.assignedId != s.assignedId) FUZZ_CHECK(sender == s.acceptingHost && !sender.empty());
    FUZZ_CHECK(r.state.assignedId == 0 || validSlot(r.state.assignedId - 1));
    s = std::move(r.state);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::pair<std::string, std::string>> messages;
  const size_t firstEnd = in.find('\n');
  const std::string_view side = in.substr(0, firstEnd);
  for (size_t pos = firstEnd; pos != std::string_view::npos && pos < in.size() && messages.size() < 200;) {
    const size_t start = pos + 1;
    pos = in.find('\n', start);
    std::string_view m = in.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start);
    if (m.empty()) continue;
    // Digits name the senders of the table by their place.
    const auto who = (static_cast<unsigned char>(m[0]) + 2u) % std::size(senders);
    std::string line(m.substr(1, kMaxLineBytes));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    messages.emplace_back(senders[who], std::move(line));
  }
  if (side == "joiner") {
    runJoiner(messages);
  } else {
    runLobby(side == "client" ? clientLobby() : hostLobby(), messages);
  }
  return 0;
}
