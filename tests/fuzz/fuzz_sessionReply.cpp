// The discovery datagrams: any reply is read without fault, and a reply we build is read back field
// for field.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzzCheck.h"
#include "multiplayer/lobbyProtocol.h"
#include "settings/iniDocument.h"

using namespace lobby;

namespace {

// A field as a host sends one: no comma (there is no quoting), no blank in front (the reader trims it).
std::string fieldFrom(FuzzedDataProvider& in) {
  std::string s = in.ConsumeRandomLengthString(24);
  for (char& c : s) {
    if (c == ',') c = ';';
  }
  return s.erase(0, s.find_first_not_of(" \t"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view datagram(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(isSessionRequest(datagram) == (datagram == kSessionRequest));
  if (const auto reply = parseSessionReply(datagram)) {
    for (const std::string* f : {&reply->sessionName, &reply->mapName, &reply->playersMax, &reply->playersCurrent,
                                 &reply->hostAddress, &reply->state}) {
      FUZZ_CHECK(f->find(',') == std::string::npos);
    }
  }

  FuzzedDataProvider in(data, size);
  const std::string name = fieldFrom(in), map = fieldFrom(in), address = fieldFrom(in), state = fieldFrom(in);
  const int max = in.ConsumeIntegralInRange(0, 8), current = in.ConsumeIntegralInRange(0, 8);
  const auto back = parseSessionReply(buildSessionReply(name, map, max, current, address, state));
  FUZZ_CHECK(back.has_value());
  // The reader keeps a field's blanks at its end but not at its front, and takes the first field from
  // after "vxSession,".
  FUZZ_CHECK(back->sessionName == name);
  FUZZ_CHECK(back->mapName == map);
  FUZZ_CHECK(back->playersMax == std::to_string(max));
  FUZZ_CHECK(back->playersCurrent == std::to_string(current));
  FUZZ_CHECK(back->hostAddress == address);
  // The last field loses the blanks at its end too: the reader trims what is left after each comma.
  FUZZ_CHECK(back->state == settings::trimBlanks(state));
  return 0;
}
