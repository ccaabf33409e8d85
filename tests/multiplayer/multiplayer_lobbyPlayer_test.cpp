/*
 * Exercises the lobby's slot rows by feeding them menu picks, arriving players and host messages,
 * then comparing the row, the lobby state and what was announced. SlotRows builds the rows over
 * one LobbyState and hands them hooks that log into a shared list and a counter, while a scripted
 * prompter answers the questions a pick may raise. A typical test brings slot 3 into a starting
 * state with hold, picks an item with choose and checks the result. The row keeps its own copy of
 * the slot next to the lobby's, so many checks are about the two agreeing.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "kit/menuPictures.h"
#include "multiplayer/botRoster.h"
#include "multiplayer/multiplayer_lobbyPlayer.h"
#include "platform/prompter.h"
#include "shell/gameResoruces.h"
#include "scriptedPrompter.h"
#include "testSupport.h"

using platform::MsgButton;

namespace {

// The lobby section supplies menu items 0 to 3. Messages 128 and 129 are the two halves of the
// removal question, and the quotes keep the blanks that separate them from the name put between
// them.
const char* const language =
    "[FRM_multiplayerLobby]\r\nCBO_player_slot_0=Open\r\nCBO_player_slot_1=Kick\r\nCBO_player_slot_2=Closed\r\n"
    "CBO_player_slot_3=----\r\n"
    "[res_messages]\r\n128=\"Remove the player \"\r\n129=\" from this slot?\"\r\n";

// The valid picture numbers in these tests are therefore 1 to 5.
constexpr int kPictures = 5;

// The colour of picture number n (1-based) of a list, so a test can tell which picture a box shows.
QColor pictureColour(int list, int n) {
  // Red carries the number and green the list: picture 3 of list 2 is (120, 2, 200). Red stays
  // within 255 up to n = 6, so a much longer list would need a smaller step.
  return QColor(40 * n, list, 200);
}

// Draws a 40 by 8 strip of five square tiles, each in one flat colour. PNG is lossless, so the
// colours come back exactly. A failed ASSERT leaves just this helper; the caller carries on with
// the test already marked as failed.
void writeList(const TempProgramFolder& folder, const std::string& name, int list) {
  QImage strip(8 * kPictures, 8, QImage::Format_RGB32);
  QPainter p(&strip);
  for (int n = 1; n <= kPictures; ++n) p.fillRect((n - 1) * 8, 0, 8, 8, pictureColour(list, n));
  // The painter has to let go of the image before it is saved.
  p.end();
  ASSERT_TRUE(strip.save(QString::fromStdString(folder.path(name)), "PNG"));
}

// Reads the pixmap the box holds, not what is painted on screen. A picture has one flat colour, so
// a single pixel identifies it.
QColor shownColour(const PictureBox* box) {
  return box->pixmap().toImage().pixelColor(2, 2);
}

// The four conditions a slot can be in, used both as the starting point and as the expected result
// of a menu pick.
enum class Held { open, closed, player, bot };

constexpr int kAvatarList = 1;
constexpr int kShipList = 2;
// Row indexes count from 0 while slot numbers count from 1, so index 2 shows up as "3" in the
// announcements.
constexpr int kRow = 2;  // the row under test is slot 3
const char* const kPlayerIp = "10.0.0.5";
// Roster indexes. The menu lists the bots after its four fixed items, so a bot is picked with 4 +
// index: tonk is item 5, marlow item 7.
constexpr int kTonk = 1;
constexpr int kMarlow = 3;

// Eight rows of one lobby over a LobbyState, as the lobby window keeps them; the hooks record what the
// rows ask of the lobby.
class SlotRows : public ::testing::Test {
 protected:
  // The order matters: language texts and picture lists are loaded before the rows that use them
  // exist, and the host's own player is admitted after open(1), because open empties the state.
  void SetUp() override {
    folder.write("language.ini", language);
    loadLanguageTables();
    writeList(folder, "avatar.gfx", kAvatarList);
    writeList(folder, "ship.gfx", kShipList);
    std::string error;
    ASSERT_TRUE(menuPictures().avatar.loadFromFile(folder.path("avatar.gfx"), error)) << error;
    ASSERT_TRUE(menuPictures().ship.loadFromFile(folder.path("ship.gfx"), error)) << error;
    PlayerEntryHooks hooks;
    // Runs the edit at once on the fixture's state and passes its verdict back to the row, so a
    // refused edit is seen by the row as refused.
    hooks.editState = [this](const std::function<bool(lobby::LobbyState&)>& edit) { return edit(state); };
    hooks.updateFightButton = [this] { ++fightUpdates; };
    // The announcements and kicks share one list, so a test can check their order across kinds as
    // well as their content.
    hooks.announceSlot = [this](int n) { sent.push_back("slot " + std::to_string(n)); };
    hooks.announceSlotOpen = [this](int n) { sent.push_back("open " + std::to_string(n)); };
    hooks.announceSlotClosed = [this](int n) { sent.push_back("closed " + std::to_string(n)); };
    hooks.kickSlot = [this](int n, const std::string& ip) { sent.push_back("kick " + std::to_string(n) + " " + ip); };
    for (int i = 0; i < lobby::kSlotCount; ++i) {
      // The vector does not delete the rows. The box is passed as their parent widget, and a Qt
      // parent deletes its children.
      rows.push_back(new TPlayerEntry(&box, hooks));
      rows.back()->setSlotNumber(i + 1);
    }
    state.isHost = true;
    open(1);
    // The host's own row, as the lobby fills it when it opens.
    admit(0, "Host", "192.168.0.2");
  }
  // The picture lists are reached through a shared accessor and outlive the fixture, so they are
  // emptied here to keep one test's pictures out of the next.
  void TearDown() override {
    menuPictures().avatar.clear();
    menuPictures().ship.clear();
  }

  // The lobby opening: every row reset in the given role.
  void open(int viewMode) {
    // viewMode is 1 for the host and 2 for a client. It is set before the reset so that the row
    // resets in its new role.
    for (TPlayerEntry* r : rows) {
      r->viewMode = viewMode;
      r->resetRow();
    }
    // The rows were just emptied, so the lobby's copy is emptied too; otherwise the two would
    // disagree from the start.
    state.rows = {};
  }
  // A player entering, as the handler and then the UI thread apply it.
  void admit(int index, const std::string& name, const std::string& ip, int avatar = 2, int ship = 4) {
    // The same record goes into the lobby's state and into the row, and refreshRow then brings the
    // widgets up to date. Leaving out the first step would make the state differ from what the row
    // shows. The values 10, 20, 30 are the player's colour.
    lobby::TInsertFormat r{index, name, avatar, ship, 10, 20, 30, ip};
    lobby::setPlayer(state.rows[static_cast<size_t>(index)], r);
    rows[static_cast<size_t>(index)]->setPlayer(r);
    rows[static_cast<size_t>(index)]->refreshRow();
  }
  // The user picking an item of a row's slot menu.
  static void choose(TPlayerEntry& r, int item) {
    // Qt emits activated for a user's pick but not for setCurrentIndex, so the signal is sent by
    // hand after the index has moved, as in a real pick.
    r.CBO_slot->setCurrentIndex(item);
    emit r.CBO_slot->activated(item);
  }
  // Brings the row under test from open into the wanted state. It expects an open row, since it
  // neither opens one nor queues an answer for a removal question.
  void hold(Held h) {
    TPlayerEntry& r = row();
    switch (h) {
      case Held::open: break;
      case Held::closed: choose(r, 2); break;
      case Held::player: admit(kRow, "Ann", kPlayerIp); break;
      case Held::bot: choose(r, 4 + kTonk); break;
    }
    // Reaching the state may itself announce things: closing logs "open 3" and "closed 3".
    // Clearing here leaves the tests with just what their own pick causes.
    sent.clear();
    fightUpdates = 0;
  }
  TPlayerEntry& row(int index = kRow) { return *rows[static_cast<size_t>(index)]; }
  std::string itemZero(int index = kRow) { return rows[static_cast<size_t>(index)]->CBO_slot->itemText(0).toStdString(); }

  TempProgramFolder folder;
  platform::ScriptedPrompter prompts;
  // Declared after prompts because it is built from it; members are destroyed in reverse order, so
  // it also goes first.
  platform::ScopedPrompter installed{prompts};
  QWidget box;
  std::vector<TPlayerEntry*> rows;
  lobby::LobbyState state;
  std::vector<std::string> sent;
  int fightUpdates = 0;
};

// ---- the slot menu ---------------------------------------------------------------------------------

struct MenuCase {
  // Becomes the test's name suffix, so it must be unique in the table and use only letters, digits
  // and underscores.
  const char* what;
  Held before;
  int choice;
  MsgButton answer;  // none: no question expected
  Held after;
  int botAfter;       // roster index when after is bot
  int selected;       // the item the menu shows afterwards, also lastChoice
  std::vector<std::string> sent;
};

class SlotMenu : public SlotRows, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(SlotMenu, DoesWhatTheTableSays) {
  const MenuCase& c = GetParam();
  hold(c.before);
  // An answer is queued just for the cases that expect a question; the count of questions is
  // checked further down.
  if (c.answer != MsgButton::none) prompts.answer(c.answer);
  choose(row(), c.choice);

  const lobby::SlotRow& s = row().slot();
  switch (c.after) {
    case Held::open: EXPECT_TRUE(s.free()) << "open"; break;
    case Held::closed: EXPECT_TRUE(s.closed && !s.occupied) << "closed"; break;
    case Held::player: EXPECT_TRUE(s.holdsPlayer() && s.playerName == "Ann" && s.ip == kPlayerIp) << "player"; break;
    case Held::bot:
      EXPECT_TRUE(s.occupied && s.isBot && s.ready) << "bot";
      EXPECT_EQ(s.botIndex, c.botAfter);
      EXPECT_EQ(s.playerName, lobby::kBotRoster[static_cast<size_t>(c.botAfter)].name);
      break;
  }
  // What the clients learn is built from the lobby's state: it must hold what the row shows.
  EXPECT_EQ(state.rows[kRow], s);
  // A pick does not stay selected unless it closes the slot. After a bot is placed or a pick is
  // refused on an occupied slot, the menu returns to item 0, which carries the occupant's name; a
  // closed slot rests on item 2.
  EXPECT_EQ(row().CBO_slot->currentIndex(), c.selected);
  EXPECT_EQ(row().lastChoice, c.selected);
  EXPECT_EQ(sent, c.sent);
  EXPECT_EQ(prompts.asked().size(), c.answer == MsgButton::none ? 0u : 1u);
  // Item 0 names the occupant, or offers to open the slot.
  const std::string name = c.after == Held::player ? "Ann"
                           : c.after == Held::bot  ? std::string(lobby::kBotRoster[static_cast<size_t>(c.botAfter)].name)
                                                   : "Open";
  // A closed slot also has "Open" as item 0, since picking it there reopens the slot.
  EXPECT_EQ(itemZero(), name);
  EXPECT_EQ(row().CBX_ready->isChecked(), s.ready);
}

const std::string kick = std::string("kick 3 ") + kPlayerIp;

// Closing passes through opening, so an open slot logs "open 3", "closed 3". An occupied one is
// vacated first, which adds another "open 3" in front, and a player gets a kick before that: kick,
// open, open, closed. Bots have no connection to cut, so no kick appears for them. Replacing a bot
// logs "open 3" then "slot 3", while a bot put into a closed slot logs just "slot 3". Closing over
// a bot raises no question, unlike kicking or replacing it.
INSTANTIATE_TEST_SUITE_P(
    Table, SlotMenu,
    ::testing::Values(
        MenuCase{"closed_open", Held::closed, 0, MsgButton::none, Held::open, 0, 0, {"open 3"}},
        MenuCase{"open_kick_reverts", Held::open, 1, MsgButton::none, Held::open, 0, 0, {}},
        MenuCase{"closed_kick_reverts", Held::closed, 1, MsgButton::none, Held::closed, 0, 2, {}},
        MenuCase{"player_kick_yes", Held::player, 1, MsgButton::yes, Held::open, 0, 0, {kick, "open 3"}},
        MenuCase{"player_kick_no", Held::player, 1, MsgButton::no, Held::player, 0, 0, {}},
        MenuCase{"bot_kick_yes", Held::bot, 1, MsgButton::yes, Held::open, 0, 0, {"open 3"}},
        MenuCase{"bot_kick_no", Held::bot, 1, MsgButton::no, Held::bot, kTonk, 0, {}},
        MenuCase{"open_close", Held::open, 2, MsgButton::none, Held::closed, 0, 2, {"open 3", "closed 3"}},
        MenuCase{"bot_close", Held::bot, 2, MsgButton::none, Held::closed, 0, 2, {"open 3", "open 3", "closed 3"}},
        MenuCase{"player_close_yes", Held::player, 2, MsgButton::yes, Held::closed, 0, 2,
                 {kick, "open 3", "open 3", "closed 3"}},
        MenuCase{"player_close_no", Held::player, 2, MsgButton::no, Held::player, 0, 0, {}},
        MenuCase{"open_no_action", Held::open, 3, MsgButton::none, Held::open, 0, 0, {}},
        MenuCase{"closed_no_action", Held::closed, 3, MsgButton::none, Held::closed, 0, 2, {}},
        MenuCase{"bot_no_action", Held::bot, 3, MsgButton::none, Held::bot, kTonk, 0, {}},
        MenuCase{"open_bot", Held::open, 4 + kMarlow, MsgButton::none, Held::bot, kMarlow, 0, {"slot 3"}},
        MenuCase{"closed_bot", Held::closed, 4 + kMarlow, MsgButton::none, Held::bot, kMarlow, 0, {"slot 3"}},
        MenuCase{"player_bot_yes", Held::player, 4 + kMarlow, MsgButton::yes, Held::bot, kMarlow, 0,
                 {kick, "open 3", "slot 3"}},
        MenuCase{"player_bot_no", Held::player, 4 + kMarlow, MsgButton::no, Held::player, 0, 0, {}},
        MenuCase{"bot_other_bot_yes", Held::bot, 4 + kMarlow, MsgButton::yes, Held::bot, kMarlow, 0,
                 {"open 3", "slot 3"}},
        MenuCase{"bot_other_bot_no", Held::bot, 4 + kMarlow, MsgButton::no, Held::bot, kTonk, 0, {}},
        // The bot's own name is used in the lobby: by itself.
        MenuCase{"bot_same_bot_reverts_unasked", Held::bot, 4 + kTonk, MsgButton::none, Held::bot, kTonk, 0, {}}),
    [](const auto& info) { return std::string(info.param.what); });

// Checks the full wording, message 128 + name + message 129, and that the Yes button comes before
// No.
TEST_F(SlotRows, TheQuestionNamesTheOccupant) {
  hold(Held::player);
  prompts.answer(MsgButton::no);
  choose(row(), 1);
  ASSERT_EQ(prompts.asked().size(), 1u);
  const platform::PromptRequest& q = prompts.asked()[0];
  EXPECT_EQ(q.text, "Remove the player Ann from this slot?");
  EXPECT_EQ(q.kind, platform::MsgKind::confirmation);
  ASSERT_EQ(q.buttons.size(), 2u);
  EXPECT_EQ(q.buttons[0].id, MsgButton::yes);
  EXPECT_EQ(q.buttons[1].id, MsgButton::no);
}

TEST_F(SlotRows, ABotNameUsedByAPlayerIgnoringCaseBlocksThatBot) {
  // The player sits in slot 5, away from the row under test, so the name has to be looked up
  // across the lobby.
  admit(4, "MARLOW", "10.0.0.7");
  for (Held before : {Held::open, Held::player}) {
    hold(before);
    const lobby::SlotRow was = row().slot();
    prompts.answer(MsgButton::yes);  // a question would be answered Yes, and must not come
    choose(row(), 4 + kMarlow);
    EXPECT_EQ(row().slot(), was);
    EXPECT_EQ(row().CBO_slot->currentIndex(), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(prompts.asked().empty());
    // setBot refuses the taken name by itself, so the rule also holds for callers that bypass the
    // menu.
    EXPECT_FALSE(row().setBot(kMarlow));
    // The queued Yes went unused; the prompter is cleared before the next pass.
    prompts.clear();
  }
  // Any other bot is still welcome.
  choose(row(5), 4 + kTonk);
  EXPECT_TRUE(row(5).slot().isBot);
}

TEST_F(SlotRows, TheSameBotInASecondSlotReverts) {
  // Bot names are unique among bots as well: marlow in slot 2 keeps slot 3 from taking him.
  choose(row(1), 4 + kMarlow);
  ASSERT_TRUE(row(1).slot().isBot);
  sent.clear();
  choose(row(), 4 + kMarlow);
  EXPECT_TRUE(row().slot().free());
  EXPECT_EQ(row().CBO_slot->currentIndex(), 0);
  EXPECT_TRUE(sent.empty());
}

TEST_F(SlotRows, TheHostsOwnRowCannotBeChanged) {
  EXPECT_FALSE(row(0).CBO_slot->isEnabled());
  const lobby::SlotRow was = row(0).slot();
  // choose works on a disabled combo box too, so this checks that the row's handler refuses the
  // change even when the disabled menu does not stop it. Item 0 is left out because it is already
  // the selected one.
  for (int item : {1, 2, 3, 4 + kMarlow}) {
    prompts.answer(MsgButton::yes);
    choose(row(0), item);
    EXPECT_EQ(row(0).slot(), was);
    EXPECT_EQ(row(0).CBO_slot->currentIndex(), 0);
  }
  EXPECT_TRUE(prompts.asked().empty());
  EXPECT_TRUE(sent.empty());
}

TEST_F(SlotRows, AClientsRowsFollowTheHostOnly) {
  open(2);
  // The address is empty here, as a client's row is filled without one.
  admit(kRow, "Ann", "");
  EXPECT_FALSE(row().isEnabled());
  EXPECT_FALSE(row().CBO_slot->isEnabled());
  prompts.answer(MsgButton::yes);
  choose(row(), 2);
  choose(row(3), 4 + kMarlow);
  EXPECT_TRUE(row().slot().holdsPlayer());
  EXPECT_TRUE(row(3).slot().free());
  EXPECT_EQ(row().CBO_slot->currentIndex(), 0);
  // The host's messages still reach the rows, and a client's row announces nothing.
  row().closeSlot();
  row().refreshRow();
  EXPECT_TRUE(row().slot().closed);
  EXPECT_EQ(row().CBO_slot->currentIndex(), 2);
  EXPECT_TRUE(sent.empty());
  // Nothing has reset this counter, so the zero also covers the setup, where the host's own player
  // was admitted.
  EXPECT_EQ(fightUpdates, 0);
}

// A slot may change hands while the host is being asked: the lobby's timer runs under the question.
TEST_F(SlotRows, AChoiceOnASlotThatChangedHandsUnderTheQuestionIsDropped) {
  // The swap is made in the state alone, so the row still holds Ann when the pick arrives. Acting
  // on that old copy would kick or close out Bob, who was not the player the question named.
  hold(Held::player);
  // Ann leaves and Bob takes the slot before the host answers.
  lobby::openSlot(state.rows[kRow]);
  lobby::setPlayer(state.rows[kRow], lobby::TInsertFormat{kRow, "Bob", 1, 1, 0, 0, 0, "10.0.0.6"});
  prompts.answer(MsgButton::yes);
  choose(row(), 2);
  EXPECT_EQ(state.rows[kRow].playerName, "Bob");
  EXPECT_FALSE(state.rows[kRow].closed);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(row().CBO_slot->currentIndex(), 0);
}

// ---- pictures and colour ---------------------------------------------------------------------------

TEST_F(SlotRows, APlacedBotShowsItsPicturesColourAndReadyMark) {
  choose(row(), 4 + kMarlow);
  EXPECT_EQ(itemZero(), "marlow");
  ASSERT_TRUE(row().IMG_varnix->isVisibleTo(&box));
  ASSERT_TRUE(row().IMG_avatar->isVisibleTo(&box));
  EXPECT_EQ(shownColour(row().IMG_varnix), pictureColour(kShipList, 3));
  EXPECT_EQ(shownColour(row().IMG_avatar), pictureColour(kAvatarList, 3));
  EXPECT_TRUE(row().SHP_color->isVisibleTo(&box));
  EXPECT_EQ(row().SHP_color->brushColor(), QColor(255, 242, 0));
  EXPECT_TRUE(row().CBX_ready->isChecked());
  EXPECT_EQ(row().slot().ip, "127.0.0.1");
  // One placement asks for one update of the fight button.
  EXPECT_EQ(fightUpdates, 1);
  EXPECT_TRUE(prompts.asked().empty());
}

// Picture numbers to try against lists of five, with the pictures that should still appear.
struct PictureCase {
  const char* what;
  int avatar;
  int ship;
  bool avatarShown;
  bool shipShown;
};

class PictureNumbers : public SlotRows, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureNumbers, ANumberOutsideTheListShowsTheTestBoxAndKeepsNameAndColour) {
  const PictureCase& c = GetParam();
  admit(kRow, "Ann", kPlayerIp, c.avatar, c.ship);
  EXPECT_EQ(itemZero(), "Ann");
  EXPECT_EQ(row().CBO_slot->currentIndex(), 0);
  EXPECT_TRUE(row().SHP_color->isVisibleTo(&box));
  EXPECT_EQ(row().SHP_color->brushColor(), QColor(10, 20, 30));
  // The two pictures are judged separately: a bad avatar number hides the avatar but leaves a
  // valid ship in place, and the other way round.
  EXPECT_EQ(row().IMG_avatar->isVisibleTo(&box), c.avatarShown);
  EXPECT_EQ(row().IMG_varnix->isVisibleTo(&box), c.shipShown);
  if (c.avatarShown) {
    EXPECT_EQ(shownColour(row().IMG_avatar), pictureColour(kAvatarList, c.avatar));
  }
  if (c.shipShown) {
    EXPECT_EQ(shownColour(row().IMG_varnix), pictureColour(kShipList, c.ship));
  }
  if (c.avatarShown && c.shipShown) {
    EXPECT_TRUE(prompts.asked().empty());
    return;
  }
  // One box appears even when both numbers are bad, as in both_outside.
  ASSERT_EQ(prompts.asked().size(), 1u);
  // From here on box means the recorded prompt and hides the fixture's widget of the same name.
  const platform::PromptRequest& box = prompts.asked()[0];
  // A rfind that may start only at position 0 is a prefix test. The prefix is 8 characters long,
  // so a longer text carries a reason after it.
  EXPECT_EQ(box.text.rfind("_TEST_\r\n", 0), 0u) << box.text;
  EXPECT_GT(box.text.size(), 8u);  // followed by what went wrong
  EXPECT_FALSE(box.skinned);
}

// The edges are 0 and 6, just outside 1 to 5; -1 and 9 lie further out.
INSTANTIATE_TEST_SUITE_P(Table, PictureNumbers,
                         ::testing::Values(PictureCase{"both_in_the_lists", 1, 5, true, true},
                                           PictureCase{"avatar_past_the_end", 6, 2, false, true},
                                           PictureCase{"avatar_zero", 0, 2, false, true},
                                           PictureCase{"ship_past_the_end", 2, 9, true, false},
                                           PictureCase{"both_outside", -1, 6, false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SlotRows, AClientsReadOnlyRowShowsItsPicturesInTheirOwnColours) {
  // The row is disabled as a whole; its pictures are drawn as the host draws them, not greyed.
  open(2);
  admit(kRow, "Ann", "", 2, 4);
  ASSERT_FALSE(row().isEnabled());
  for (const auto& [picture, colour] : {std::pair{row().IMG_avatar, pictureColour(kAvatarList, 2)},
                                        std::pair{row().IMG_varnix, pictureColour(kShipList, 4)}}) {
    // grab paints the widget, so greying of a disabled picture would show up here. shownColour
    // reads the stored pixmap and would miss it.
    EXPECT_EQ(picture->grab().toImage().pixelColor(picture->width() / 2, picture->height() / 2), colour)
        << picture->objectName().toStdString();
  }
}

TEST_F(SlotRows, AnEmptyListShowsTheTestBox) {
  // With no ship pictures, even the usual ship number 4 is out of range, while the avatar list is
  // untouched.
  menuPictures().ship.clear();
  admit(kRow, "Ann", kPlayerIp);
  EXPECT_FALSE(row().IMG_varnix->isVisibleTo(&box));
  EXPECT_TRUE(row().IMG_avatar->isVisibleTo(&box));
  EXPECT_EQ(prompts.asked().size(), 1u);
}

// ---- the row operations ----------------------------------------------------------------------------

TEST_F(SlotRows, ANewRowIsOpenWithEveryChoice) {
  const TPlayerEntry& r = row();
  // Four fixed items and eight bots. The order of the names matters, since a bot's roster index is
  // its item number minus 4.
  ASSERT_EQ(r.CBO_slot->count(), 12);
  const char* items[] = {"Open", "Kick", "Closed", "----", "sKidd", "tonk", "volt-age", "marlow",
                         "dinghy", "grim-tok", "hexwing", "quorvel"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r.CBO_slot->itemText(i).toStdString(), items[i]);
  EXPECT_EQ(r.CBO_slot->currentIndex(), 0);
  EXPECT_TRUE(r.free());
  EXPECT_FALSE(r.CBX_ready->isEnabled());
  EXPECT_FALSE(r.CBX_ready->isChecked());
  EXPECT_FALSE(r.IMG_varnix->isVisibleTo(&box));
  EXPECT_FALSE(r.IMG_avatar->isVisibleTo(&box));
  EXPECT_FALSE(r.SHP_color->isVisibleTo(&box));
  EXPECT_EQ(r.size(), QSize(309, 45));
}

TEST_F(SlotRows, ResetMakesAUsedRowNewAgain) {
  // Two differently used rows are reset, one closed and one held by a ready player, so leftovers
  // of either kind would show.
  choose(row(), 2);  // closed, lastChoice 2
  admit(3, "Bea", "10.0.0.8");
  row(3).setReady(true);
  row(3).refreshRow();
  open(1);
  for (int i : {kRow, 3}) {
    EXPECT_TRUE(row(i).free());
    EXPECT_EQ(row(i).lastChoice, 0);
    EXPECT_EQ(itemZero(i), "Open");
    EXPECT_FALSE(row(i).CBX_ready->isChecked());
    EXPECT_FALSE(row(i).SHP_color->isVisibleTo(&box));
    EXPECT_TRUE(row(i).slot().ip.empty());
  }
  // A close choice right after the reset is a change again.
  sent.clear();
  // The pick before the reset was also item 2, so a lastChoice left at 2 could make this one look
  // like no change.
  choose(row(), 2);
  EXPECT_TRUE(row().slot().closed);
}

TEST_F(SlotRows, ReadyShowsAfterTheRefresh) {
  admit(kRow, "Ann", kPlayerIp);
  fightUpdates = 0;
  // setReady updates the slot and the fight button at once, but the check box waits for
  // refreshRow.
  row().setReady(true);
  EXPECT_TRUE(row().slot().ready);
  EXPECT_EQ(fightUpdates, 1);
  EXPECT_FALSE(row().CBX_ready->isChecked());
  row().refreshRow();
  EXPECT_TRUE(row().CBX_ready->isChecked());
  EXPECT_FALSE(row().CBX_ready->isEnabled());  // a mark to read, never to click
  row().setReady(false);
  row().refreshRow();
  EXPECT_FALSE(row().CBX_ready->isChecked());
}

TEST_F(SlotRows, AnOpenAnnouncementEmptiesAClientsRowSilently) {
  open(2);
  admit(kRow, "Ann", "");
  row().setReady(true);
  row().refreshRow();
  // Empties the row without announcing anything, as the news came from the host.
  row().showSlotOpen();
  row().refreshRow();
  EXPECT_TRUE(row().free());
  EXPECT_FALSE(row().slot().ready);
  EXPECT_EQ(itemZero(), "Open");
  EXPECT_EQ(row().CBO_slot->currentIndex(), 0);
  EXPECT_FALSE(row().IMG_varnix->isVisibleTo(&box));
  EXPECT_FALSE(row().IMG_avatar->isVisibleTo(&box));
  EXPECT_FALSE(row().SHP_color->isVisibleTo(&box));
  EXPECT_FALSE(row().CBX_ready->isChecked());
  EXPECT_TRUE(sent.empty());
  // A closed slot reopened by the host shows open as well.
  row().closeSlot();
  row().showSlotOpen();
  // No refreshRow comes before this check, so showSlotOpen itself has to move the menu from Closed
  // back to item 0.
  EXPECT_EQ(row().CBO_slot->currentIndex(), 0);
  EXPECT_TRUE(row().free());
}

TEST_F(SlotRows, ALeavingPlayersSlotIsOpenAndCountsAgain) {
  admit(kRow, "Ann", kPlayerIp);
  // The host's handler has opened the slot in the state and told the clients; the row follows.
  lobby::openSlot(state.rows[kRow]);
  row().showSlotOpen();
  row().refreshRow();
  // The state was opened first and the row followed, so both copies must match again before the
  // slot is offered to someone else.
  EXPECT_EQ(state.rows[kRow], row().slot());
  EXPECT_EQ(itemZero(), "Open");
  EXPECT_TRUE(sent.empty());
  // Then a bot may take it.
  choose(row(), 4 + kMarlow);
  EXPECT_TRUE(row().slot().isBot);
}

}  // namespace
