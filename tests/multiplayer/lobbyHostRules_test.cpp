/*
 * Runs the host's lobby rules on hand-built LobbyState values and compares what each call returns
 * and, where it changes the state, what it leaves behind. Most rules are tested through tables: a
 * struct holds the input and the expected result, a parameterized test runs it, and the struct's
 * first field names the case. Small builders make the rows and lobbies, so that input and
 * expectation come from the same code and can be compared whole. The settings are checked twice,
 * first as an ordered list of writes in memory and then as values read back from an ini file in
 * the fixture's folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/botRoster.h"
#include "multiplayer/lobbyHostRules.h"
#include "settings/iniParse.h"
#include "testSupport.h"

using namespace lobby;

namespace {

// Callers vary the slot, name and address; the numbers between are fixed. Two records built from
// the same arguments are therefore alike, which the whole-row comparisons further down depend on.
TInsertFormat player(int slot, const std::string& name, const std::string& ip) {
  return TInsertFormat{slot, name, 1, 1, 0, 0, 0, ip};
}

// ---- The settings fields ----------------------------------------------------------------------------

struct SettingsCase {
  // Becomes the last part of the test's name, so it has to be unique within its table and made of
  // letters, digits and underscores. GoogleTest rejects other names.
  const char* what;
  bool isHost;
  // With -1 the lobby is still being set up: the state takes over the fields, but no line is
  // expected.
  int ownId;
  // Holds map index, bot level index, time and score, in that order. An index of -1 means that the
  // list has no item chosen, while 0 is a real choice.
  ShownSettings shown;
  std::vector<std::string> lines;
  // The state afterwards.
  int mapIndex;
  int botLevelIndex;
  const char* timeLimit;
  const char* scoreLimit;
};

class FollowSettings : public ::testing::TestWithParam<SettingsCase> {};

// The lobby shows map 2, bot level 0, 15 minutes and 500 points when the fields change.
TEST_P(FollowSettings, TheStateFollowsTheFieldsAndEachChangeIsOneLine) {
  const SettingsCase& c = GetParam();
  LobbyState s;
  s.isHost = c.isHost;
  s.ownId = c.ownId;
  s.mapIndex = 2;
  s.botLevelIndex = 0;
  s.timeLimit = "15";
  s.scoreLimit = "500";
  // This call changes the state, so it has to come before the checks below, which read what it
  // left.
  EXPECT_EQ(followSettings(s, c.shown), c.lines);
  EXPECT_EQ(s.mapIndex, c.mapIndex);
  EXPECT_EQ(s.botLevelIndex, c.botLevelIndex);
  EXPECT_EQ(s.timeLimit, c.timeLimit);
  EXPECT_EQ(s.scoreLimit, c.scoreLimit);
}

// Each case differs from the starting values 2, 0, "15" and "500" in the fields it is about.
// "mapToTheFirst" goes from 2 to 0 and must produce a line, so index 0 may not be treated as no
// choice. "timeEmptied" keeps the space after the command although no value follows. A client and
// a lobby being set up both adopt 3, 1 and two empty limits in silence.
INSTANTIATE_TEST_SUITE_P(
    Table, FollowSettings,
    ::testing::Values(
        SettingsCase{"unchanged", true, 1, {2, 0, "15", "500"}, {}, 2, 0, "15", "500"},
        SettingsCase{"map", true, 1, {4, 0, "15", "500"}, {"vx_mapChanged 4"}, 4, 0, "15", "500"},
        SettingsCase{"mapToTheFirst", true, 1, {0, 0, "15", "500"}, {"vx_mapChanged 0"}, 0, 0, "15", "500"},
        SettingsCase{"botLevel", true, 1, {2, 2, "15", "500"}, {"vx_mapBotLevelChanged 2"}, 2, 2, "15", "500"},
        SettingsCase{"timeEmptied", true, 1, {2, 0, "", "500"}, {"vx_mapLimitTime "}, 2, 0, "", "500"},
        SettingsCase{"score", true, 1, {2, 0, "15", "7"}, {"vx_mapLimitScore 7"}, 2, 0, "15", "7"},
        SettingsCase{"everythingInItsOrder",
                     true,
                     1,
                     {1, 1, "20", "900"},
                     {"vx_mapChanged 1", "vx_mapBotLevelChanged 1", "vx_mapLimitTime 20", "vx_mapLimitScore 900"},
                     1,
                     1,
                     "20",
                     "900"},
        // A list being refilled has no item chosen: no change, whatever the other fields do.
        SettingsCase{"listsBeingRefilled", true, 1, {-1, -1, "15", "9"}, {"vx_mapLimitScore 9"}, 2, 0, "15", "9"},
        SettingsCase{"whileSetUp", true, -1, {3, 1, "", ""}, {}, 3, 1, "", ""},
        SettingsCase{"onAClient", false, 2, {3, 1, "", ""}, {}, 3, 1, "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

// Stored numbers count from 1 and indices from 0, so 3 gives index 2 and 5 gives 4. 6 is already
// past the end and falls back to 0, as do 0 and negative numbers.
TEST(StoredMap, TheStoredNumberSelectsItsMapAndAnythingElseTheFirst) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {3, 2}, {5, 4}, {6, 0}, {9, 0}, {-3, 0}};
  // One test runs all the pairs, so the stored number is added to the message to tell which pair
  // failed.
  for (const auto& [stored, index] : cases) EXPECT_EQ(storedMapIndex(stored), index) << stored;
}

// ---- FIGHT -----------------------------------------------------------------------------------------

enum class Other { none, bot, player, readyPlayer, closedSlots };

struct ReadyCase {
  const char* what;
  bool hostReady;
  // Element 0 describes slot 1, because slot 0 is the host's. A list shorter than the lobby leaves
  // the remaining slots open.
  std::vector<Other> others;  // slots 1, 2, ...
  bool everyoneReady;
};

class Fight : public ::testing::TestWithParam<ReadyCase> {};

TEST_P(Fight, NeedsEveryPlayerAndBotPresentReady) {
  const ReadyCase& c = GetParam();
  LobbyState s;
  s.isHost = true;
  setPlayer(s.rows[0], player(0, "host", "10.0.0.1"));
  // Set after the player is placed, so that the value under test is the last one written to the
  // row.
  s.rows[0].ready = c.hostReady;
  for (size_t i = 0; i < c.others.size(); ++i) {
    const int slot = static_cast<int>(i) + 1;
    SlotRow& row = s.rows[static_cast<size_t>(slot)];
    switch (c.others[i]) {
      case Other::none: break;
      // The slot number doubles as the roster index, so two bots in one lobby never share a roster
      // entry. If a bot can't be placed the case stops here, since the readiness result would then
      // describe a different lobby.
      case Other::bot: ASSERT_TRUE(placeBot(s, slot, slot)); break;
      case Other::player: setPlayer(row, player(slot, "p" + std::to_string(slot), "10.0.0.9")); break;
      case Other::readyPlayer:
        setPlayer(row, player(slot, "p" + std::to_string(slot), "10.0.0.9"));
        row.ready = true;
        break;
      case Other::closedSlots: closeSlot(row); break;
    }
  }
  EXPECT_EQ(everyoneReady(s), c.everyoneReady);
}

// Bots need no ready step: with bots in slots 1 and 3, slot 2 open and the host ready, the start
// is allowed. One unready player is enough to block it, as in "aNewcomerNotYetReady", where slot 1
// is ready and slot 2 is not. The host counts like anyone else, even when alone.
INSTANTIATE_TEST_SUITE_P(
    Table, Fight,
    ::testing::Values(ReadyCase{"hostAloneNotReady", false, {}, false},
                      ReadyCase{"hostAloneReady", true, {}, true},
                      ReadyCase{"hostNotReadyBesideABot", false, {Other::bot}, false},
                      ReadyCase{"botsAreReadyAtOnce", true, {Other::bot, Other::none, Other::bot}, true},
                      ReadyCase{"aNewcomerNotYetReady", true, {Other::readyPlayer, Other::player}, false},
                      ReadyCase{"everybodyReady", true, {Other::readyPlayer, Other::bot, Other::readyPlayer}, true},
                      ReadyCase{"closedSlotsDoNotCount", true, {Other::closedSlots, Other::readyPlayer}, true}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- The engine's start ----------------------------------------------------------------------------

TEST(Loading, OnlyAnOpenHostsLobbyBegins) {
  const std::pair<SessionState, bool> cases[] = {
      {SessionState::none, false},    {SessionState::open, true},    {SessionState::loading, false},
      {SessionState::running, false}, {SessionState::aborted, false}, {SessionState::closed, false}};
  for (const auto& [state, begins] : cases) {
    LobbyState s;
    s.isHost = true;
    s.sessionState = state;
    EXPECT_EQ(mayBeginLoading(s), begins) << sessionStateWord(state);
    // Reuses the same state with just this flag turned, so a refusal here can't come from the
    // session state alone.
    s.isHost = false;
    EXPECT_FALSE(mayBeginLoading(s)) << "client " << sessionStateWord(state);
  }
  LobbyState s;
  s.isHost = true;
  s.sessionState = SessionState::open;
  // Returns the line to send and moves the session on to loading. That change of state is what
  // makes mayBeginLoading refuse a second start, so callers have to ask it first.
  EXPECT_EQ(beginLoading(s), "vx_svLoading");
  EXPECT_EQ(s.sessionState, SessionState::loading);
  // A second FIGHT while loading is ignored.
  EXPECT_FALSE(mayBeginLoading(s));
}

struct LookCase {
  const char* what;
  // Going by the cases, the first flag says that the game was seen started and the second that the
  // engine is still there.
  EngineLook look;
  // When false, the fields below are not looked at, because the test returns before ending the
  // start.
  bool decided;
  SessionState after;  // when decided
  std::vector<std::string> lines;
  bool showLobbyAgain;
};

class EngineLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(EngineLooks, EndTheStartAsTheEngineWasSeen) {
  const LookCase& c = GetParam();
  EXPECT_EQ(loadingDecided(c.look), c.decided);
  // An undecided look means to go on waiting, so endLoading is not called for it.
  if (!c.decided) return;
  LobbyState s;
  s.isHost = true;
  s.sessionState = SessionState::loading;
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ(endLoading(s, c.look), (LoadingEnd{c.lines, c.showLobbyAgain}));
  EXPECT_EQ(s.sessionState, c.after);
  // Either way the lobby ends without its question or a close notice.
  EXPECT_TRUE(s.leavingQuietly);
}

// The four cases are all the combinations of the two flags. Only "not started but still there"
// keeps waiting; each of the others ends the loading state.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineLooks,
    ::testing::Values(LookCase{"stillComingUp", {false, true}, false, SessionState::loading, {}, false},
                      LookCase{"started", {true, true}, true, SessionState::running, {"vx_conenctToRunningGame"}, false},
                      LookCase{"gone", {false, false}, true, SessionState::aborted, {"vx_svLoadingAbort"}, true},
                      // Both in one look: both lines, the abort first, and the game runs.
                      LookCase{"startedAndGone",
                               {true, false},
                               true,
                               SessionState::running,
                               {"vx_svLoadingAbort", "vx_conenctToRunningGame"},
                               true}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- The settings the engine is given --------------------------------------------------------------

// Slots from `closedFrom` on are closed; the host "hoster" holds slot 0, map 2, 20 minutes, no score.
LobbyState hostLobby(int closedFrom) {
  LobbyState s;
  s.isHost = true;
  // Indices count from 0 and the engine's map numbers from 1, so this index is written as
  // map_cycleCurrent 2.
  s.mapIndex = 1;
  s.timeLimit = "20";
  s.scoreLimit = "";
  setPlayer(s.rows[0], player(0, "hoster", "10.0.0.1"));
  // With closedFrom 3, slots 0 to 2 stay usable and players_max becomes 3. Passing kSlotCount
  // closes nothing and gives 8.
  for (int i = closedFrom; i < kSlotCount; ++i) closeSlot(s.rows[static_cast<size_t>(i)]);
  return s;
}

struct ServerCase {
  const char* what;
  LobbyState lobby;
  // Compared as a whole vector, so a missing, extra or reordered write fails the case.
  std::vector<SettingWrite> writes;
};

LobbyState withBotAndPlayer() {
  LobbyState s = hostLobby(3);
  // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return void. The
  // bot is roster index 2 in slot 1, between the host and the player.
  EXPECT_TRUE(placeBot(s, 1, 2));
  setPlayer(s.rows[2], player(2, "bob", "10.0.0.2"));
  return s;
}

// A closed slot between players and two bots: the numbers count occupants only, each bot names its
// reserved name's number.
LobbyState withGaps() {
  // Nothing is closed at first, then slot 1 alone, so 7 of the 8 slots remain for players_max. The
  // occupants end up in slots 0, 3, 5 and 7 and are numbered 1 to 4 in that order.
  LobbyState s = hostLobby(kSlotCount);
  closeSlot(s.rows[1]);
  EXPECT_TRUE(placeBot(s, 3, 0));
  setPlayer(s.rows[5], player(5, "eve", "10.0.0.6"));
  EXPECT_TRUE(placeBot(s, 7, 7));
  s.mapIndex = 4;
  s.timeLimit = "";
  s.scoreLimit = "25000";
  return s;
}

class ServerSettings : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerSettings, MapTheLobbyToTheEnginesKeysInWritingOrder) {
  EXPECT_EQ(serverSettings(GetParam().lobby), GetParam().writes);
}

// Bots have a running number of their own, and two values hang on it. bot_index is the roster
// index plus one, and bot_id is the number of the playerReserved_name entry that carries the bot's
// name. In the last case roster bot 7 sits in slot 7: it is the second bot and the fourth
// occupant, so bot_index_2 is 8 and bot_id_2 is 4. Both counts follow the entries they count.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerSettings,
    ::testing::Values(
        ServerCase{"hostAloneReservesOneNameOfEight",
                   hostLobby(kSlotCount),
                   {{"server", "players_max", "8"},
                    {"server", "limit_time", "20"},
                    {"server", "limit_score", ""},
                    {"server", "playerReserved_name_1", "hoster"},
                    {"server", "playerReserved_count", "1"},
                    {"single", "bot_count", "0"},
                    {"server", "map_cycleCurrent", "2"},
                    {"server", "map_cycleCount", "1"}}},
        ServerCase{"botsAreNumberedByRosterAndByTheirReservedName",
                   withBotAndPlayer(),
                   {{"server", "players_max", "3"},
                    {"server", "limit_time", "20"},
                    {"server", "limit_score", ""},
                    {"server", "playerReserved_name_1", "hoster"},
                    {"server", "playerReserved_name_2", "volt-age"},
                    {"single", "bot_index_1", "3"},
                    {"single", "bot_id_1", "2"},
                    {"server", "playerReserved_name_3", "bob"},
                    {"server", "playerReserved_count", "3"},
                    {"single", "bot_count", "1"},
                    {"server", "map_cycleCurrent", "2"},
                    {"server", "map_cycleCount", "1"}}},
        ServerCase{"closedAndOpenSlotsBetween",
                   withGaps(),
                   {{"server", "players_max", "7"},
                    {"server", "limit_time", ""},
                    {"server", "limit_score", "25000"},
                    {"server", "playerReserved_name_1", "hoster"},
                    {"server", "playerReserved_name_2", "sKidd"},
                    {"single", "bot_index_1", "1"},
                    {"single", "bot_id_1", "2"},
                    {"server", "playerReserved_name_3", "eve"},
                    {"server", "playerReserved_name_4", "quorvel"},
                    {"single", "bot_index_2", "8"},
                    {"single", "bot_id_2", "4"},
                    {"server", "playerReserved_count", "4"},
                    {"single", "bot_count", "2"},
                    {"server", "map_cycleCurrent", "5"},
                    {"server", "map_cycleCount", "1"}}}),
    [](const auto& info) { return std::string(info.param.what); });

class ServerSettingsFile : public SettingsFolderTest {};

TEST_F(ServerSettingsFile, EveryKeyIsStoredAndKeysBeyondTheCountsKeepWhatTheyHeld) {
  // Seeds one key past each count that a lone host writes: a second reserved name, where the count
  // will be 1, and a first bot, where it will be 0.
  folder.write("varnix.ini", "[server]\r\nplayerReserved_name_2=earlier\r\n[single]\r\nbot_index_1=7\r\n");
  writeServerSettings(hostLobby(kSlotCount));
  // A host alone names no second player and no bot.
  EXPECT_EQ(stored("server", "playerReserved_name_2"), "earlier");
  // Old entries survive a write, so the file's counts, not the presence of a key, tell how many
  // entries belong to the current lobby.
  EXPECT_EQ(stored("single", "bot_index_1"), "7");
  // An empty limit is an empty value, not a missing key.
  EXPECT_EQ(stored("server", "limit_score"), "");
  // The three lobbies go into the same file one after another, so each write also has to replace
  // values left by the one before; players_max goes from 8 to 3 to 7.
  for (const LobbyState& lobby : {hostLobby(kSlotCount), withBotAndPlayer(), withGaps()}) {
    writeServerSettings(lobby);
    for (const SettingWrite& w : serverSettings(lobby)) {
      EXPECT_EQ(stored(w.section.c_str(), w.key.c_str()), w.text) << w.section << " " << w.key;
    }
  }
}

TEST_F(ServerSettingsFile, WithoutASettingsFileNothingIsWritten) {
  // Points the settings at a file in a folder that this test never creates. It has to happen
  // before the write, which would otherwise go to the fixture's own file.
  iniSetFile(folder.path("missing/varnix.ini"));
  writeServerSettings(hostLobby(kSlotCount));
  EXPECT_FALSE(folder.exists("missing/varnix.ini"));
}

// ---- The slot menu ---------------------------------------------------------------------------------

enum class Held { open, closed, player, bot };

// These two are roster indices. They differ so that the menu cases can tell choosing the bot
// already in the row from choosing another one.
constexpr int kTonk = 1;
constexpr int kMarlow = 3;

// Builds the same row each time for the same argument. The vacate tests need this, as they compare
// a row built as "shown" with a separately built one in the lobby.
SlotRow held(Held h) {
  SlotRow row;
  switch (h) {
    case Held::open: break;
    case Held::closed: closeSlot(row); break;
    case Held::player: setPlayer(row, player(2, "Ann", "10.0.0.5")); break;
    case Held::bot:
      // A bot's row is first filled like a player's, from the record of its roster entry, and then
      // marked as a bot with the same roster index.
      setPlayer(row, botRecord(kTonk, 2));
      makeBot(row, kTonk);
      break;
  }
  return row;
}

// The item a row's menu shows while it holds what it holds: a closed slot shows "Closed", any other
// row item 0.
int shownItem(Held h) {
  return h == Held::closed ? slotMenu::closeItem : slotMenu::openItem;
}

struct MenuCase {
  const char* what;
  Held before;
  // Items 0 to 3 are open, kick, close and one without an action; the bots follow from
  // firstBotItem on. -1 means no item.
  int choice;
  bool editable;
  // After the act come whether the host is asked first, how the slot is given up, a flag that the
  // table sets only for rows holding a player, and the roster index of the bot to place.
  SlotMenuChoice expected;
};

class SlotMenuChoices : public ::testing::TestWithParam<MenuCase> {};

TEST_P(SlotMenuChoices, DecideWhatTheRowDoes) {
  const MenuCase& c = GetParam();
  EXPECT_EQ(slotMenuChoice(c.choice, shownItem(c.before), c.editable, held(c.before)), c.expected);
}

using A = SlotMenuAct;
// Item kBot + i stands for roster bot i. The last valid item is kBot + kRosterSize - 1, and the
// one after it is reverted.
constexpr int kBot = slotMenu::firstBotItem;
// The fields left out here and in the next two keep their defaults, so comparing with these also
// checks that no question and no vacating come along.
const SlotMenuChoice kRevert{A::revert};
const SlotMenuChoice kNothing{A::nothing};
const SlotMenuChoice kKeepPrevious{A::keepPrevious};

// Order matters among the rules. Choosing the item already shown is nothing even in a locked row,
// while a lock turns any other choice into a revert, including the item without an action, which
// would otherwise keep the previous one. Kicking asks for players and bots alike, but closing asks
// only when a player would be put out. Replacing an occupant gives the slot up as open before the
// bot moves in, whereas an open or closed slot takes the bot with nothing to vacate.
INSTANTIATE_TEST_SUITE_P(
    Table, SlotMenuChoices,
    ::testing::Values(
        MenuCase{"closed_open", Held::closed, 0, true, {A::open, false, Vacate::open}},
        MenuCase{"open_kick_reverts", Held::open, 1, true, kRevert},
        MenuCase{"closed_kick_reverts", Held::closed, 1, true, kRevert},
        MenuCase{"player_kick", Held::player, 1, true, {A::kick, true, Vacate::open, true}},
        MenuCase{"bot_kick", Held::bot, 1, true, {A::kick, true, Vacate::open, false}},
        MenuCase{"open_close", Held::open, 2, true, {A::close, false, Vacate::close, false}},
        MenuCase{"bot_close_unasked", Held::bot, 2, true, {A::close, false, Vacate::close, false}},
        MenuCase{"player_close", Held::player, 2, true, {A::close, true, Vacate::close, true}},
        MenuCase{"open_no_action", Held::open, 3, true, kKeepPrevious},
        MenuCase{"closed_no_action", Held::closed, 3, true, kKeepPrevious},
        MenuCase{"bot_no_action", Held::bot, 3, true, kKeepPrevious},
        MenuCase{"open_bot", Held::open, kBot + kMarlow, true, {A::placeBot, false, Vacate::none, false, kMarlow}},
        MenuCase{"closed_bot", Held::closed, kBot + kMarlow, true, {A::placeBot, false, Vacate::none, false, kMarlow}},
        MenuCase{"player_bot", Held::player, kBot + kMarlow, true, {A::replaceByBot, true, Vacate::open, true, kMarlow}},
        MenuCase{"bot_other_bot", Held::bot, kBot + kMarlow, true,
                 {A::replaceByBot, true, Vacate::open, false, kMarlow}},
        // The bot's own name is used in the lobby: the row's name check turns this one down unasked.
        MenuCase{"bot_same_bot", Held::bot, kBot + kTonk, true, {A::replaceByBot, true, Vacate::open, false, kTonk}},
        MenuCase{"last_roster_bot", Held::open, kBot + kRosterSize - 1, true,
                 {A::placeBot, false, Vacate::none, false, kRosterSize - 1}},
        // Item 0 of an occupied row is its occupant: nothing to do, not even a revert.
        MenuCase{"player_open", Held::player, 0, true, kNothing},
        MenuCase{"bot_open", Held::bot, 0, true, kNothing},
        MenuCase{"open_again", Held::open, 0, true, kNothing},
        MenuCase{"closed_again", Held::closed, 2, true, kNothing},
        MenuCase{"past_the_roster", Held::open, kBot + kRosterSize, true, kRevert},
        MenuCase{"no_item", Held::player, -1, true, kRevert},
        // A client's rows, and the host's own, change through no menu; the same item is still nothing.
        MenuCase{"locked_player_kick", Held::player, 1, false, kRevert},
        MenuCase{"locked_open_bot", Held::open, kBot + kMarlow, false, kRevert},
        MenuCase{"locked_closed_open", Held::closed, 0, false, kRevert},
        MenuCase{"locked_no_action", Held::bot, 3, false, kRevert},
        MenuCase{"locked_same_item", Held::closed, 2, false, kNothing}),
    [](const auto& info) { return std::string(info.param.what); });

struct VacateCase {
  const char* what;
  Held shown;     // what the row showed when the choice was made
  Held now;       // what the lobby's state holds when the host has answered
  int index;
  Vacate how;
  // The value returned. It is also true for Vacate::none, which has nothing to free and so
  // succeeds even if the occupant has changed.
  bool vacated;
  Held after;     // the state's slot afterwards
};

class VacateSlots : public ::testing::TestWithParam<VacateCase> {};

TEST_P(VacateSlots, FreeOnlyASlotThatStillHoldsWhatWasShown) {
  const VacateCase& c = GetParam();
  LobbyState s;
  s.isHost = true;
  setPlayer(s.rows[0], player(0, "host", "10.0.0.1"));
  // Two cases use -1 and kSlotCount, which would index outside the rows, so the slot is filled
  // only when the index is valid.
  if (validSlot(c.index)) s.rows[static_cast<size_t>(c.index)] = held(c.now);
  const LobbyState before = s;
  EXPECT_EQ(vacateSlot(s, c.index, held(c.shown), c.how), c.vacated);
  // Starts from the full copy and changes one slot at most, so the comparison also catches a call
  // that touches another row or any other compared part of the lobby. For an invalid index nothing
  // at all may change.
  LobbyState expected = before;
  if (validSlot(c.index)) expected.rows[static_cast<size_t>(c.index)] = held(c.after);
  EXPECT_EQ(s, expected);
}

// Has the same slot number as the player from held, but another name and address, so the two rows
// differ in who is there and not in what kind of occupant it is.
SlotRow bob() {
  SlotRow row;
  setPlayer(row, player(2, "Bob", "10.0.0.6"));
  return row;
}

// "playerLeftBotCame" and "nothingToGiveUp" have the same shown and current rows and differ only
// in the last argument of the call: close is refused because the rows don't match, none succeeds,
// and the bot stays in both.
INSTANTIATE_TEST_SUITE_P(
    Table, VacateSlots,
    ::testing::Values(VacateCase{"playerOpened", Held::player, Held::player, 2, Vacate::open, true, Held::open},
                      VacateCase{"playerClosed", Held::player, Held::player, 2, Vacate::close, true, Held::closed},
                      VacateCase{"botOpened", Held::bot, Held::bot, 2, Vacate::open, true, Held::open},
                      VacateCase{"closedOpened", Held::closed, Held::closed, 2, Vacate::open, true, Held::open},
                      VacateCase{"openClosed", Held::open, Held::open, 2, Vacate::close, true, Held::closed},
                      // Changed hands while the host was asked: left as it is.
                      VacateCase{"playerLeftBotCame", Held::player, Held::bot, 2, Vacate::close, false, Held::bot},
                      VacateCase{"aJoinerTookTheOpenSlot", Held::open, Held::player, 2, Vacate::close, false,
                                 Held::player},
                      VacateCase{"closedMeanwhile", Held::open, Held::closed, 2, Vacate::open, false, Held::closed},
                      VacateCase{"nothingToGiveUp", Held::player, Held::bot, 2, Vacate::none, true, Held::bot},
                      VacateCase{"pastTheLastSlot", Held::open, Held::open, kSlotCount, Vacate::open, false,
                                 Held::open},
                      VacateCase{"beforeTheFirstSlot", Held::open, Held::open, -1, Vacate::open, false, Held::open}),
    [](const auto& info) { return std::string(info.param.what); });

// Covers what the table can't express, since Held has a single player value: a slot that still
// holds a player, but a different one.
TEST(VacateSlot, AnotherPlayerInTheSlotIsNotTheOneShown) {
  LobbyState s;
  s.rows[2] = bob();
  const LobbyState before = s;
  EXPECT_FALSE(vacateSlot(s, 2, held(Held::player), Vacate::close));
  // The refused call must leave the lobby untouched; the second half relies on it by using the
  // same state again.
  EXPECT_EQ(s, before);
  // Bob himself is.
  EXPECT_TRUE(vacateSlot(s, 2, bob(), Vacate::close));
  // Closing a slot has to remove its occupant as well, so both flags are checked.
  EXPECT_TRUE(s.rows[2].closed);
  EXPECT_FALSE(s.rows[2].occupied);
}

}  // namespace
