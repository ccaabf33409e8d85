#include <gtest/gtest.h>

#include "multiplayer/botRoster.h"

using namespace lobby;

namespace {

LobbyState lobbyWith(std::initializer_list<std::pair<int, std::string>> players) {
  LobbyState s;
  s.isHost = true;
  for (const auto& [slot, name] : players) {
    TInsertFormat r;
    r.slotIndex = slot;
    r.name = name;
    r.address = "10.0.0." + std::to_string(slot + 1);
    setPlayer(s.rows[static_cast<size_t>(slot)], r);
  }
  return s;
}

struct PlaceCase {
  const char* what;
  int slot;
  int bot;
  bool placed;
};

// Host "ann" in slot 0, a player "MARLOW" in slot 1, slot 2 closed, the rest open.
class PlaceBot : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBot, PlacesOnlyInAnEmptySlotUnderAFreeName) {
  const PlaceCase& c = GetParam();
  LobbyState s = lobbyWith({{0, "ann"}, {1, "MARLOW"}});
  closeSlot(s.rows[2]);
  const LobbyState before = s;
  ASSERT_EQ(placeBot(s, c.slot, c.bot), c.placed);
  if (!c.placed) {
    EXPECT_EQ(s, before);
    return;
  }
  const SlotRow& row = s.rows[static_cast<size_t>(c.slot)];
  const RosterBot& bot = kBotRoster[static_cast<size_t>(c.bot)];
  EXPECT_EQ(row.playerName, bot.name);
  EXPECT_EQ(row.ship, bot.ship);
  EXPECT_EQ(row.avatar, bot.avatar);
  EXPECT_EQ(std::tuple(row.red, row.green, row.blue), std::tuple(bot.red, bot.green, bot.blue));
  EXPECT_EQ(row.ip, "127.0.0.1");
  EXPECT_TRUE(row.occupied && row.isBot && row.ready && !row.closed);
  EXPECT_EQ(row.botIndex, c.bot);
  // A bot counts as a player of the session and takes no free slot's place twice.
  EXPECT_EQ(countPlayers(s), countPlayers(before) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaceBot,
    ::testing::Values(PlaceCase{"open slot", 3, 0, true},
                      PlaceCase{"closed slot is opened for the bot", 2, 1, true},
                      PlaceCase{"slot holding a player", 1, 0, false},
                      PlaceCase{"host's slot", 0, 0, false},
                      PlaceCase{"name used by a player in other letter case", 4, 3, false},
                      PlaceCase{"slot past the rows", 8, 0, false},
                      PlaceCase{"bot past the roster", 3, 8, false},
                      PlaceCase{"negative bot", 3, -1, false}),
    [](const auto& info) {
      std::string n;
      for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST(PlaceBot, TheSameBotGoesInOneSlotOnly) {
  LobbyState s = lobbyWith({{0, "ann"}});
  ASSERT_TRUE(placeBot(s, 1, 5));
  EXPECT_FALSE(placeBot(s, 2, 5));
  EXPECT_FALSE(s.rows[2].occupied);
}

TEST(SameOccupant, TellsAChangeOfHandsFromTheSameSlot) {
  LobbyState s = lobbyWith({{1, "bea"}});
  SlotRow shown = s.rows[1];
  shown.ready = true;  // a ready mark arriving meanwhile is no change of hands
  EXPECT_TRUE(sameOccupant(s.rows[1], shown));
  LobbyState other = lobbyWith({{1, "bea"}});
  other.rows[1].ip = "10.0.0.9";  // someone of the same name on another machine
  EXPECT_FALSE(sameOccupant(other.rows[1], shown));
  SlotRow open;
  SlotRow closed;
  closeSlot(closed);
  EXPECT_FALSE(sameOccupant(open, closed));
  EXPECT_FALSE(sameOccupant(open, s.rows[1]));
}

}  // namespace
