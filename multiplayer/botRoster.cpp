/*
 * Turns a roster entry into a lobby player and seats it in a slot. Every check comes before the
 * first write, so a refused placement leaves the lobby as it was.
 */
#include "multiplayer/botRoster.h"

namespace lobby {

TInsertFormat botRecord(int rosterIndex, int slotIndex) {
  // at() throws std::out_of_range for a bad index, a negative one included, since the cast makes
  // it huge.
  const RosterBot& bot = kBotRoster.at(static_cast<size_t>(rosterIndex));
  TInsertFormat r;
  r.slotIndex = slotIndex;
  r.name = std::string(bot.name);
  r.avatar = bot.avatar;
  r.ship = bot.ship;
  r.red = bot.red;
  r.green = bot.green;
  r.blue = bot.blue;
  r.address = std::string(kBotAddress);
  return r;
}

void makeBot(SlotRow& row, int rosterIndex) {
  row.isBot = true;
  row.botIndex = rosterIndex;
  row.ready = true;
  row.closed = false;
}

bool placeBot(LobbyState& s, int slotIndex, int rosterIndex) {
  if (!validSlot(slotIndex) || !validRosterIndex(rosterIndex)) return false;
  SlotRow& row = s.rows[static_cast<size_t>(slotIndex)];
  if (row.occupied) return false;
  if (!nameFree(s, kBotRoster[static_cast<size_t>(rosterIndex)].name)) return false;
  setPlayer(row, botRecord(rosterIndex, slotIndex));
  makeBot(row, rosterIndex);
  return true;
}

// Ship, avatar and colours are not compared, so a player who changes only those still counts as
// the same occupant.
bool sameOccupant(const SlotRow& a, const SlotRow& b) {
  return a.occupied == b.occupied && a.isBot == b.isBot && a.closed == b.closed &&
         a.playerName == b.playerName && a.ip == b.ip;
}

}  // namespace lobby
