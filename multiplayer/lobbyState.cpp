/*
 * Answers questions about the lobby's rows by scanning them, and rewrites single rows as slots are
 * filled, opened or closed. Nothing here locks, so a caller holds the state's lock or works on a
 * copy.
 */
#include "multiplayer/lobbyState.h"

#include "settings/iniDocument.h"

namespace lobby {

int countOpenSlots(const LobbyState& s) {
  int n = 0;
  for (const SlotRow& r : s.rows) n += !r.closed;
  return n;
}

int countPlayers(const LobbyState& s) {
  int n = 0;
  for (const SlotRow& r : s.rows) n += !r.closed && r.occupied;
  return n;
}

// Equals open slots less players: 8 rows with 2 closed and 3 filled give 6 - 3 = 3.
int countFreeSlots(const LobbyState& s) {
  int n = 0;
  for (const SlotRow& r : s.rows) n += r.free();
  return n;
}

int firstFreeSlot(const LobbyState& s) {
  for (int i = 0; i < kSlotCount; ++i) {
    if (s.rows[i].free()) return i;
  }
  return -1;
}

bool nameTaken(const LobbyState& s, std::string_view name) {
  for (const SlotRow& r : s.rows) {
    if (r.playerName == name) return true;
  }
  return false;
}

bool nameFree(const LobbyState& s, std::string_view name) {
  for (const SlotRow& r : s.rows) {
    if (settings::sameName(r.playerName, name)) return false;
  }
  return true;
}

int memberSlot(const LobbyState& s, std::string_view address) {
  // An empty address would otherwise match a player's row that has no ip.
  if (address.empty()) return -1;
  for (int i = 1; i < kSlotCount; ++i) {
    if (s.rows[i].holdsPlayer() && s.rows[i].ip == address) return i;
  }
  return -1;
}

std::vector<std::string> clientAddresses(const LobbyState& s, std::string_view except) {
  std::vector<std::string> to;
  for (int i = 1; i < kSlotCount; ++i) {
    const SlotRow& r = s.rows[i];
    // A free row is skipped by its empty ip.
    if (r.closed || r.isBot || r.ip.empty()) continue;
    if (!except.empty() && r.ip == except) continue;
    to.push_back(r.ip);
  }
  return to;
}

// Leaves isBot, botIndex, ready and closed as they were, so the row must be an opened one: a bot's
// row would still count as a bot.
void setPlayer(SlotRow& row, const TInsertFormat& record) {
  row.playerName = record.name;
  row.avatar = record.avatar;
  row.ship = record.ship;
  row.red = record.red;
  row.green = record.green;
  row.blue = record.blue;
  row.ip = record.address;
  row.occupied = true;
}

void openSlot(SlotRow& row) {
  // Nothing of the former occupant stays behind, not even what an open row does not show.
  row = SlotRow{};
}

void closeSlot(SlotRow& row) {
  openSlot(row);
  // Set after the reset, which clears it.
  row.closed = true;
}

}  // namespace lobby
