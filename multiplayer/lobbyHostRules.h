#pragma once
#include <string>
#include <vector>

#include "multiplayer/lobbyState.h"

// What the host's lobby decides on its own side, apart from the lines its peers send (those are
// lobbyHandlers): its settings fields, FIGHT, the start of the engine, the settings the engine is
// given and the slot menu. Like the handlers these are functions over the lobby's state and touch no
// widget; the lobby window and its rows run them under the lobby's lock and then show and send what
// they decided.
namespace lobby {

// ---- The settings fields ----

// The game settings as the host's fields show them: choice positions from 0 (-1 while a list is
// being refilled) and the limit fields' texts.
struct ShownSettings {
  int mapIndex = -1;
  int botLevelIndex = -1;
  std::string timeLimit;
  std::string scoreLimit;
};

// The state follows the fields, one line for each setting that changed, in the order map, bot level,
// time, score. A list with no item chosen is no change. Nothing is announced while the lobby is being
// set up (own id -1) or on a client, whose fields follow its host: the lines are then empty, though
// the state has followed all the same.
std::vector<std::string> followSettings(LobbyState& s, const ShownSettings& shown);

// The map choice a host's lobby opens with, from the stored [server] map_cycleCurrent: its entry when
// it names one of the maps, the first map otherwise.
int storedMapIndex(int mapCycleCurrent);

// ---- FIGHT and the engine's start ----

// Every player and bot present is ready, the host included; a host alone may start once it is ready.
bool everyoneReady(const LobbyState& s);

// Only an open host's lobby starts, and once: a second FIGHT, or one after the lobby has ended, is
// ignored.
bool mayBeginLoading(const LobbyState& s);
// The lobby is loading; gives the line that tells the clients to wait.
std::string beginLoading(LobbyState& s);

// One look at the engine while it starts: whether it has reported its start, and whether an engine
// process still runs.
struct EngineLook {
  bool started = false;
  bool running = true;
};

// The start is decided once the engine has reported its start or no engine process is left.
inline bool loadingDecided(EngineLook look) {
  return look.started || !look.running;
}

struct LoadingEnd {
  std::vector<std::string> lines;  // to every client, in order
  bool showLobbyAgain = false;     // the engine is gone: the host sees its lobby again before it closes
  bool operator==(const LoadingEnd&) const = default;
};

// The end of a decided start: aborted when the engine is gone, running when it reported its start
// (both, the abort first, when one look saw both). Either way the lobby then leaves quietly.
LoadingEnd endLoading(LobbyState& s, EngineLook look);

// ---- The settings the engine is given ----

struct SettingWrite {
  std::string section;
  std::string key;
  std::string text;
  bool operator==(const SettingWrite&) const = default;
};

// What the host's engine reads of the session, in writing order: the slots not closed, the limits,
// every occupant's name in slot order with the bots among them, and the map. Keys numbered beyond the
// counts are not among them, so the file keeps what they held.
std::vector<SettingWrite> serverSettings(const LobbyState& s);
// serverSettings into the settings file; nothing is written when the file cannot be opened.
void writeServerSettings(const LobbyState& s);

// ---- The slot menu ----

// The menu of a slot row: four lobby captions, then the roster. Item 0 names the occupant of an
// occupied slot.
namespace slotMenu {
inline constexpr int openItem = 0;
inline constexpr int kickItem = 1;
inline constexpr int closeItem = 2;
inline constexpr int noActionItem = 3;
inline constexpr int firstBotItem = 4;
}  // namespace slotMenu

enum class SlotMenuAct {
  nothing,       // the menu already shows what was chosen
  revert,        // the menu goes back to the item chosen before
  keepPrevious,  // "no action": the item chosen before is shown again and stays the choice
  open,          // an empty or closed slot opened
  kick,          // the occupant removed, the slot left open
  close,         // the slot closed, an occupant removed first
  placeBot,      // a bot into an empty or closed slot
  replaceByBot,  // the occupant removed, then a bot placed; only under a name the lobby does not use
};

// What the lobby's state gives up before the row changes.
enum class Vacate { none, open, close };

struct SlotMenuChoice {
  SlotMenuAct act = SlotMenuAct::nothing;
  bool ask = false;           // the host confirms the occupant's removal first; No reverts
  Vacate vacate = Vacate::none;
  bool kickOccupant = false;  // the occupant is a player, told at its address that it was kicked
  int rosterIndex = -1;       // placeBot and replaceByBot
  bool operator==(const SlotMenuChoice&) const = default;
};

// The host's choice of `choice` on a row's menu whose previous choice was `lastChoice`, the row
// showing `shown`. Only the host's rows other than its own are `editable`; any other row reverts.
SlotMenuChoice slotMenuChoice(int choice, int lastChoice, bool editable, const SlotRow& shown);

// Frees slot `index` (closing it too when asked), provided it still holds what `shown` held when the
// choice was made: the question runs the lobby's timer, so the slot may have changed hands meanwhile.
// Vacate::none asks nothing of the state and succeeds.
bool vacateSlot(LobbyState& s, int index, const SlotRow& shown, Vacate how);

}  // namespace lobby
