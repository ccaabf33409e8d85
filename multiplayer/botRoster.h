#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "multiplayer/lobbyState.h"

// The bots a host can place in a lobby slot: a fixed roster, chosen by its index from the slot menu.
// The engine learns a bot by its roster index + 1, so the order below is part of the settings file's
// meaning and never changes.
namespace lobby {

struct RosterBot {
  std::string_view name;
  int ship = 0;    // 1-based, as a player's ship
  int avatar = 0;  // 1-based, as a player's avatar
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

inline constexpr int kRosterSize = 8;

inline constexpr std::array<RosterBot, kRosterSize> kBotRoster{{
    {"sKidd", 2, 4, 12, 25, 200},
    {"tonk", 1, 1, 255, 80, 115},
    {"volt-age", 2, 2, 0, 225, 30},
    {"marlow", 3, 3, 255, 242, 0},
    {"dinghy", 4, 4, 104, 0, 195},
    {"grim-tok", 5, 5, 0, 165, 132},
    {"hexwing", 2, 4, 206, 47, 202},
    {"quorvel", 4, 1, 190, 44, 150},
}};

inline bool validRosterIndex(int index) {
  return index >= 0 && index < kRosterSize;
}

// Bots play on the host's machine.
inline constexpr std::string_view kBotAddress = "127.0.0.1";

// The slot contents of roster bot `rosterIndex` in slot `slotIndex`, as setPlayer takes them.
TInsertFormat botRecord(int rosterIndex, int slotIndex);

// Marks a row that setPlayer has just filled with a roster bot as that bot: bots are ready at once.
void makeBot(SlotRow& row, int rosterIndex);

// Places roster bot `rosterIndex` in slot `slotIndex` of the lobby, unless the slot holds someone or
// the bot's name is used in the lobby already, ignoring letter case. True when the bot was placed.
bool placeBot(LobbyState& s, int slotIndex, int rosterIndex);

// The same occupant (or the same emptiness) in both rows: what a slot-menu change checks before it
// acts on a slot that may have changed hands while the host was asked.
bool sameOccupant(const SlotRow& a, const SlotRow& b);

}  // namespace lobby
