// The engine's entry points into the plug-in: the four C functions it looks up by name. Everything else
// in the library stays hidden (see exports.map).
#include "menu_const.h"
#include "menu_main.h"

#define PONTEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The engine's interface record, kept for calls into the engine; none of our functions needs one yet.
void* engineInterface = nullptr;
}  // namespace

PONTEL_EXPORT pontel::var A5_DLLAPI(void* engine) {
  engineInterface = engine;
  // The value the engine's plug-in loader expects back from a plug-in that accepted its record.
  return 511;
}

PONTEL_EXPORT pontel::var Pontel_sendAcknexStarted() {
  return pontel::intToVar(pontel::sendToMenu(pontel::textStarted) ? 1 : -1);
}

PONTEL_EXPORT pontel::var Pontel_sendAcknexRestart() {
  return pontel::intToVar(pontel::sendToMenu(pontel::textRestart) ? 1 : -1);
}

PONTEL_EXPORT pontel::var Pontel_sendAcknexClose() {
  return pontel::intToVar(pontel::sendToMenu(pontel::textClose) ? 1 : -1);
}
