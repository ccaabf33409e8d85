// The lobby's line codec: a byte stream cut into lines the same way however the network splits it,
// and every line's command and fields taken apart without fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzzCheck.h"
#include "multiplayer/lobbyProtocol.h"

using namespace lobby;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t chunk = in.ConsumeIntegralInRange<size_t>(1, 5000);
  const std::string stream = in.ConsumeRemainingBytesAsString();

  LineSplitter whole;
  std::vector<std::string> lines;
  const bool wholeOk = whole.feed(stream, lines);

  // The same bytes in pieces of another size give the same lines and the same verdict.
  LineSplitter pieces;
  std::vector<std::string> pieceLines;
  bool piecesOk = true;
  for (size_t at = 0; at < stream.size(); at += chunk) {
    piecesOk = pieces.feed(std::string_view(stream).substr(at, chunk), pieceLines) && piecesOk;
  }
  FUZZ_CHECK(piecesOk == wholeOk);
  FUZZ_CHECK(pieceLines == lines);

  for (const std::string& line : lines) {
    FUZZ_CHECK(line.size() <= kMaxLineBytes);
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    // A line framed and read again is itself, a line break inside it made a blank.
    std::string flat = line;
    for (char& c : flat) {
      if (c == '\r') c = ' ';
    }
    LineSplitter again;
    std::vector<std::string> back;
    FUZZ_CHECK(again.feed(frameLine(line), back));
    FUZZ_CHECK(back == std::vector<std::string>{flat});

    const CommandLine c = splitCommand(line);
    if (line.find(' ') != std::string::npos) FUZZ_CHECK(buildLine(c.command, c.parameters) == line);
    std::string rest = c.parameters;
    for (int i = 0; i < 64 && !rest.empty(); ++i) {
      const size_t before = rest.size();
      (void)popNumber(rest);
      FUZZ_CHECK(rest.size() < before);
    }
    for (int n = 0; n < 9; ++n) {
      const std::string f = fieldAt(c.parameters, n);
      FUZZ_CHECK(f.find(',') == std::string::npos);
    }
    if (const auto n = parseNumber(c.parameters)) FUZZ_CHECK(parseNumber(std::to_string(*n)) == n);
  }
  return 0;
}
