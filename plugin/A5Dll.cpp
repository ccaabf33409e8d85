// The engine's entry points into the plug-in: the four C functions it looks up by name. Everything else
// in the library stays hidden (see exports.map, and Pontel.def for the Windows library).
#include "menu_const.h"
#include "menu_main.h"

#ifdef _WIN32
// Pontel.def names the exports (undecorated, fixed ordinals). The engine calls them as C functions:
// arguments on the stack, removed by the caller; said here so a compiler switch cannot change it.
#define PONTEL_EXPORT extern "C"
#define PONTEL_CALL __cdecl
#else
#define PONTEL_EXPORT extern "C" __attribute__((visibility("default")))
#define PONTEL_CALL
#endif

namespace {
// The engine's interface record, kept for calls into the engine; none of our functions needs one yet.
void* engineInterface = nullptr;
}  // namespace

PONTEL_EXPORT pontel::var PONTEL_CALL A5_DLLAPI(void* engine) {
  engineInterface = engine;
  // The value the engine's plug-in loader expects back from a plug-in that accepted its record.
  return 511;
}

PONTEL_EXPORT pontel::var PONTEL_CALL Pontel_sendAcknexStarted() {
  return pontel::intToVar(pontel::sendToMenu(pontel::textStarted) ? 1 : -1);
}

PONTEL_EXPORT pontel::var PONTEL_CALL Pontel_sendAcknexRestart() {
  return pontel::intToVar(pontel::sendToMenu(pontel::textRestart) ? 1 : -1);
}

PONTEL_EXPORT pontel::var PONTEL_CALL Pontel_sendAcknexClose() {
  return pontel::intToVar(pontel::sendToMenu(pontel::textClose) ? 1 : -1);
}
