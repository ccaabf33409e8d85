#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What travels between the front ends of a LAN lobby, as text in and text out: no sockets here.
//
// TCP: one message is one line of 8-bit text (Windows-1252 bytes kept in std::string) ended by CR LF,
// on a connection of its own that the sender opens to the receiver's lobby port and closes after
// writing; nothing is ever written back on it. A line is a command word, optionally followed by one
// space and the raw parameters (everything after that space, untrimmed). The receiver matches the
// word without regard to case and ignores a word it does not know. Lists inside the parameters are
// separated by commas, without quoting, so a field can never hold a comma; numbers are decimal.
//
// UDP: discovery is one request datagram of exactly "vxClSessionRequest" and a reply of comma-separated
// fields; see buildSessionReply.
//
// Every peer on the LAN can write to us, so a line is capped (a peer cannot make us buffer without end),
// a field that does not convert drops its whole line (a half-applied message would leave the lobby in
// a state no sender meant), and a line break inside a parameter we send becomes a blank (a chat text or
// a name can never start a line of its own).
namespace lobby {

inline constexpr int kDefaultPort = 2315;
// The longest line we accept, without its line end. A longer one ends the connection.
inline constexpr size_t kMaxLineBytes = 4096;

// The command words, spelled as every peer spells them.
namespace cmd {
inline constexpr std::string_view playerCanEnter = "vx_playerCanEnter";
inline constexpr std::string_view playerEnter = "vx_playerEnter";
inline constexpr std::string_view mapChanged = "vx_mapChanged";
inline constexpr std::string_view mapBotLevelChanged = "vx_mapBotLevelChanged";
inline constexpr std::string_view mapLimitTime = "vx_mapLimitTime";
inline constexpr std::string_view mapLimitScore = "vx_mapLimitScore";
inline constexpr std::string_view chatMessage = "vx_chatMessage";
inline constexpr std::string_view playerWantPlayInfo = "vx_playerWantPlayInfo";
inline constexpr std::string_view playerSlotRefresh = "vx_playerSlotRefresh";
inline constexpr std::string_view playerSlotOtherRefresh = "vx_playerSlotOtherRefresh";
inline constexpr std::string_view sessionClosed = "vx_sessionClosed";
inline constexpr std::string_view playerLeft = "vx_playerLeft";
inline constexpr std::string_view playerKicked = "vx_playerKicked";
inline constexpr std::string_view playerReady = "vx_playerReady";
inline constexpr std::string_view playerId = "vx_playerId";
inline constexpr std::string_view conenctToRunningGame = "vx_conenctToRunningGame";
inline constexpr std::string_view svLoading = "vx_svLoading";
inline constexpr std::string_view svLoadingAbort = "vx_svLoadingAbort";
inline constexpr std::string_view playerEnterNo = "vx_playerEnterNo";
inline constexpr std::string_view playerEnterOk = "vx_playerEnterOk";
}  // namespace cmd

// ---- Lines ----

struct CommandLine {
  std::string command;     // the first word, as sent
  std::string parameters;  // everything after the first space, untrimmed; empty without one
};
CommandLine splitCommand(std::string_view line);
bool sameCommand(std::string_view word, std::string_view command);

// A line without its line end: the command word, and a space and the parameters when there are any.
std::string buildLine(std::string_view command);
std::string buildLine(std::string_view command, std::string_view parameters);

// The bytes to write for one line or a block of lines: each ended by CR LF, any CR or LF inside a line
// turned into a blank.
std::string frameLine(std::string_view line);
std::string frameLines(const std::vector<std::string>& lines);

// Cuts a received byte stream into lines. A line ends at LF (a CR before it is dropped), so a peer that
// ends its lines with LF alone is still understood. Bytes after the last line end wait for more; they
// are no message when the connection ends.
class LineSplitter {
 public:
  // Appends bytes and moves every completed line, in order, to `lines`. False once a line has grown
  // beyond kMaxLineBytes: the connection must end. It stays false; lines completed before the
  // over-long one are still delivered.
  bool feed(std::string_view bytes, std::vector<std::string>& lines);
  bool overflowed() const { return overflowed_; }

 private:
  std::string pending_;
  bool overflowed_ = false;
};

// ---- Fields ----

// Trims the remaining text of blanks, then takes the text before its first comma (all of it without a
// comma) and removes it together with that comma.
std::string popField(std::string& rest);
// popField converted as a decimal integer; nullopt when it does not convert, and the caller drops the
// line.
std::optional<int> popNumber(std::string& rest);
// A parameter text that is one decimal integer, blanks around it allowed.
std::optional<int> parseNumber(std::string_view text);

// Drops n leading fields (each time up to and including the next comma, then trims), then cuts at the
// next comma. Empty when fewer than n commas are left.
std::string fieldAt(std::string_view text, int n);

// ---- Session state words and discovery ----

enum class SessionState { none, open, loading, running, aborted, closed };
// "open", "loading", "running"; empty in every other state.
std::string_view sessionStateWord(SessionState state);

inline constexpr std::string_view kSessionRequest = "vxClSessionRequest";
// Exactly the request: case, length and all.
bool isSessionRequest(std::string_view datagram);

// "vxSession," + name + ", " + map + ", " + playersMax + "," + playersCurrent + ", " + address + ", " +
// state word.
std::string buildSessionReply(std::string_view sessionName, std::string_view mapName, int playersMax,
                              int playersCurrent, std::string_view hostAddress, std::string_view stateWord);

// A reply as the session list reads it: each field as fieldAt gives it (leading blanks gone, trailing
// ones kept but for the last field's), numbers as their text since the list shows them unchanged.
struct SessionReply {
  std::string sessionName;
  std::string mapName;
  std::string playersMax;
  std::string playersCurrent;
  std::string hostAddress;
  std::string state;
  bool operator==(const SessionReply&) const = default;
};
// nullopt unless the text before the first comma contains "vxSession" and there are at least six
// commas.
std::optional<SessionReply> parseSessionReply(std::string_view datagram);

}  // namespace lobby
