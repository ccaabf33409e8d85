#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "multiplayer/lobbyProtocol.h"

// The lobby as data: what the message handlers read and change. One instance belongs to the lobby
// window; connection threads and the UI thread reach it under one lock, and the window's rows show it.
// Keeping the slots here rather than in the row widgets means a connection thread can check a sender
// and take a free slot at once, so two joiners arriving together never get the same slot.
namespace lobby {

inline constexpr int kSlotCount = 8;
inline constexpr int kMapCount = 5;
inline constexpr int kBotLevelCount = 3;

// One queued slot content, handed to the UI thread to fill a row.
struct TInsertFormat {
  int slotIndex = 0;
  std::string name;
  int avatar = 0;
  int ship = 0;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::string address;  // empty for rows filled on a client
  bool operator==(const TInsertFormat&) const = default;
};

// A slot's contents. Open is "neither occupied nor closed"; a bot is occupied, isBot and ready.
struct SlotRow {
  std::string playerName;  // empty while the slot holds nobody
  int avatar = 0;
  int ship = 0;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool isBot = false;
  int botIndex = 0;  // roster index, from 0
  bool closed = false;
  bool occupied = false;
  bool ready = false;
  std::string ip;  // host side only; bots have "127.0.0.1"
  bool free() const { return !closed && !occupied; }
  bool holdsPlayer() const { return occupied && !isBot; }
  bool operator==(const SlotRow&) const = default;
};

struct LobbyState {
  bool isHost = false;
  int ownId = -1;  // 1-based; -1 while the window is being set up
  std::string ownIp;
  std::string hostIp;
  std::string sessionName;
  std::string ownName;
  SessionState sessionState = SessionState::none;  // host only
  // Why the window closes; the close question is skipped when one is set.
  bool closedByHost = false;
  bool kickedByHost = false;
  bool leavingQuietly = false;
  std::array<SlotRow, kSlotCount> rows{};
  // Addresses that passed the entry check and have not entered yet, oldest first. Only these may
  // enter, each once: an entry that skipped the check would skip the name and version checks too.
  std::vector<std::string> cleared;
  // The game settings as the lobby shows them: choice positions from 0 and the limit fields' texts.
  int mapIndex = 0;
  int botLevelIndex = 0;
  std::string timeLimit;
  std::string scoreLimit;
  bool operator==(const LobbyState&) const = default;
};

// A lobby remembers this many passed entry checks; a newer one makes the oldest ask again.
inline constexpr size_t kMaxCleared = 16;

inline bool validSlot(int index) {
  return index >= 0 && index < kSlotCount;
}

// Slots not closed (the session's players max).
int countOpenSlots(const LobbyState& s);
// Slots not closed that hold a player or a bot.
int countPlayers(const LobbyState& s);
int countFreeSlots(const LobbyState& s);
// The first free slot's index, or -1.
int firstFreeSlot(const LobbyState& s);
// A row's name equals the name exactly, case included; empty rows have empty names.
bool nameTaken(const LobbyState& s, std::string_view name);
// No row's name equals the name, ignoring letter case.
bool nameFree(const LobbyState& s, std::string_view name);

// The row of the player at `address`, from row 1 on (the host's row and bots never count), or -1: who
// is a member of the lobby and may chat, ask for its state, say it is ready or leave.
int memberSlot(const LobbyState& s, std::string_view address);

// The addresses that sendToClients reaches, in row order: rows from index 1 on that are not closed,
// hold no bot and have an address, less those equal to `except` when it is not empty.
std::vector<std::string> clientAddresses(const LobbyState& s, std::string_view except = {});

// Row changes of the slot operations, without their announcements. An opened row is an empty one.
void setPlayer(SlotRow& row, const TInsertFormat& record);
void openSlot(SlotRow& row);
void closeSlot(SlotRow& row);

}  // namespace lobby
