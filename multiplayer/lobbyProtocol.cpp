/*
 * Turns lobby messages into text and back without touching a socket. Outgoing text is joined from
 * a command word and its parameters, then framed into bytes; incoming bytes pass through the
 * splitter, whose finished lines are cut into word and parameters and then field by field. Only
 * the splitter keeps state between calls, so each connection needs its own. Discovery replies are
 * built and read here too, the reader resting on the same field cutting.
 */
#include "multiplayer/lobbyProtocol.h"

#include "settings/iniDocument.h"
#include "settings/iniParse.h"

namespace lobby {

CommandLine splitCommand(std::string_view line) {
  // Only the first space separates: "vx_chatMessage  hi" with two spaces gives the parameters "
  // hi".
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return {std::string(line), {}};
  return {std::string(line.substr(0, space)), std::string(line.substr(space + 1))};
}

bool sameCommand(std::string_view word, std::string_view command) {
  return settings::sameName(word, command);
}

std::string buildLine(std::string_view command) {
  return std::string(command);
}

std::string buildLine(std::string_view command, std::string_view parameters) {
  std::string line(command);
  line += ' ';
  line += parameters;
  return line;
}

std::string frameLine(std::string_view line) {
  std::string out(line);
  for (char& c : out) {
    // Each byte is replaced singly, so "a\r\nb" goes out as "a  b" with two blanks, then the real
    // line end.
    if (c == '\r' || c == '\n') c = ' ';
  }
  out += "\r\n";
  return out;
}

std::string frameLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += frameLine(line);
  return out;
}

bool LineSplitter::feed(std::string_view bytes, std::vector<std::string>& lines) {
  if (overflowed_) return false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t lf = bytes.find('\n', pos);
    if (lf == std::string_view::npos) {
      pending_.append(bytes.substr(pos));
      // One byte more than the cap may be the CR of a line end still on its way.
      if (pending_.size() > kMaxLineBytes + 1 ||
          (pending_.size() == kMaxLineBytes + 1 && pending_.back() != '\r')) {
        overflowed_ = true;
        pending_.clear();
        return false;
      }
      return true;
    }
    pending_.append(bytes.substr(pos, lf - pos));
    pos = lf + 1;
    // The check is on the joined text, so a CR that came with an earlier call is dropped as well.
    // Only one goes, and before the length test: 4096 bytes followed by CR LF still pass.
    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    if (pending_.size() > kMaxLineBytes) {
      overflowed_ = true;
      pending_.clear();
      return false;
    }
    lines.push_back(std::move(pending_));
    // A moved-from string has no guaranteed content; clearing makes sure the next line starts
    // empty.
    pending_.clear();
  }
  return true;
}

std::string popField(std::string& rest) {
  // Blanks go before the cut, so " a , b" yields "a " and leaves " b". Exhausted text yields an
  // empty field, just as an empty field does.
  rest = settings::trimBlanks(rest);
  const size_t comma = rest.find(',');
  std::string field;
  if (comma == std::string::npos) {
    field = std::move(rest);
    rest.clear();
  } else {
    field = rest.substr(0, comma);
    rest.erase(0, comma + 1);
  }
  return field;
}

std::optional<int> popNumber(std::string& rest) {
  return parseNumber(popField(rest));
}

std::optional<int> parseNumber(std::string_view text) {
  return settings::parseInteger(text);
}

std::string fieldAt(std::string_view text, int n) {
  std::string rest(text);
  for (int i = 0; i < n; ++i) {
    const size_t comma = rest.find(',');
    if (comma == std::string::npos) return {};
    rest = settings::trimBlanks(std::string_view(rest).substr(comma + 1));
  }
  // With n = 0 the loop is skipped and the first field comes back untrimmed. Without a further
  // comma, find gives npos and substr takes all that is left.
  return rest.substr(0, rest.find(','));
}

std::string_view sessionStateWord(SessionState state) {
  switch (state) {
    case SessionState::open: return "open";
    case SessionState::loading: return "loading";
    case SessionState::running: return "running";
    default: return "";
  }
}

bool isSessionRequest(std::string_view datagram) {
  return datagram == kSessionRequest;
}

std::string buildSessionReply(std::string_view sessionName, std::string_view mapName, int playersMax,
                              int playersCurrent, std::string_view hostAddress, std::string_view stateWord) {
  std::string reply = "vxSession,";
  reply += sessionName;
  reply += ", ";
  reply += mapName;
  reply += ", ";
  reply += std::to_string(playersMax);
  reply += ',';
  reply += std::to_string(playersCurrent);
  reply += ", ";
  reply += hostAddress;
  reply += ", ";
  reply += stateWord;
  return reply;
}

std::optional<SessionReply> parseSessionReply(std::string_view datagram) {
  const size_t first = datagram.find(',');
  if (first == std::string_view::npos) return std::nullopt;
  if (datagram.substr(0, first).find("vxSession") == std::string_view::npos) return std::nullopt;
  size_t commas = 0;
  for (char c : datagram) commas += c == ',';
  if (commas < 6) return std::nullopt;
  return SessionReply{fieldAt(datagram, 1), fieldAt(datagram, 2), fieldAt(datagram, 3),
                      fieldAt(datagram, 4), fieldAt(datagram, 5), fieldAt(datagram, 6)};
}

}  // namespace lobby
