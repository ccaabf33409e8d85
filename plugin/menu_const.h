#pragma once
#include <cstdint>

// What the plug-in says to the menu and how it finds it.
namespace pontel {

// The menu's main window, found by its title alone. A menu whose title has been localised to anything
// else is not found.
inline constexpr char menuTitle[] = "varnix menu";

// The notifications, sent with their terminating zero byte.
inline constexpr char textStarted[] = "menuAcknexStarted";
inline constexpr char textRestart[] = "menuAcknexRestart";
inline constexpr char textClose[] = "menuAcknexClose";

// The menu pauses on every notification; the engine must not stall that long, so it stops waiting
// after this and carries on (the menu still handles the record later).
inline constexpr int sendTimeoutMs = 450;

// The engine-side message box texts.
inline constexpr char msgNoRecipient[] = "sendCopyData - [100a] no recipient menu was found!";
inline constexpr char msgSendFailed[] = "sendCopyData - [100]\r\n";

// The engine's number format: a signed 32-bit fixed-point value with 10 fraction bits.
using var = int32_t;
constexpr var intToVar(int32_t n) { return n << 10; }

}  // namespace pontel
