#pragma once
#include <functional>
#include <string>

#include <QColor>

#include "kit/widgets.h"
#include "multiplayer/lobbyHostRules.h"
#include "multiplayer/lobbyState.h"

class QCheckBox;
class QComboBox;
class PictureList;

// What a slot row needs from its lobby window. The lobby fills these once, when it creates its rows.
//
// editState runs `edit` on the lobby's shared LobbyState under the lobby's lock and returns what
// `edit` returned (the lobby's own lock, the one its connection threads take for handleLobbyLine).
// A row changes the shared state only for the host's own slot-menu choices and for setBot, always
// before it shows or announces anything, so the announcement lines the lobby builds from the state
// already carry the change. Without editState no such change succeeds.
//
// The others are the host's operations; a row calls them only while its viewMode is 1 (host), so a
// client's rows never announce. announceSlot / announceSlotOpen / announceSlotClosed send the slot's
// line from the state to every client; kickSlot sends the kick notice to the given address (the row's
// occupant, whose slot is already open in the state by then); updateFightButton recounts the ready
// rows.
struct PlayerEntryHooks {
  std::function<bool(const std::function<bool(lobby::LobbyState&)>& edit)> editState;
  std::function<void()> updateFightButton;
  std::function<void(int slotNumber)> announceSlot;
  std::function<void(int slotNumber)> announceSlotOpen;
  std::function<void(int slotNumber)> announceSlotClosed;
  std::function<void(int slotNumber, const std::string& address)> kickSlot;
  // Shows the box for a picture the lists do not hold; without it the row shows the box itself.
  std::function<void(const std::string& text)> pictureMissing;
};

// One slot of a lobby as its row shows it: ready mark, slot menu (item 0 is the occupant's name),
// ship and avatar pictures and the occupant's colour. On the host the slot menu is the host's tool for
// opening, closing, kicking and placing bots; on a client the row only mirrors the host.
//
// The lobby window creates its eight rows once, with the window, names them "TPlayerEntry_" + i and
// sets slotNumber = i + 1; each time a lobby opens it sets viewMode and calls resetRow. No picture is
// taken from the picture lists until a row shows an occupant.
//
// The row keeps its own copy of what it shows (slot()); the lobby's LobbyState stays the truth that
// connection threads read. How the lobby applies the handlers' effects to its rows:
//   InsertSlot      setPlayer(record), then refreshRow
//   ShowSlotOpen    showSlotOpen, then refreshRow (the open announcement was already sent by the
//                   handler; openSlot would send it a second time)
//   ShowSlotClosed  closeSlot, then refreshRow (client only: a client's row announces nothing)
//   SetReady        setReady(true), then refreshRow
//   RefreshRow      refreshRow
// and for its own changes (fillOwnSlot, the Ready button) it changes the state itself as well.
class TPlayerEntry : public EmbeddedForm {
  Q_OBJECT
 public:
  static constexpr int kWidth = 309;
  static constexpr int kHeight = 45;

  explicit TPlayerEntry(QWidget* parent = nullptr, PlayerEntryHooks hooks = {});
  void setHooks(PlayerEntryHooks hooks) { hooks_ = std::move(hooks); }

  QCheckBox* CBX_ready;
  QComboBox* CBO_slot;
  PictureBox* IMG_varnix;
  PictureBox* IMG_avatar;
  FilledShape* SHP_color;

  // 1 = the host's editable row, 2 = a client's read-only row.
  int viewMode = 1;
  // The slot-menu item selected before the current change.
  int lastChoice = 0;
  // 1-based: row index + 1.
  int slotNumber = 0;

  // What the row holds now: name, pictures' numbers, colour, bot, closed, occupied, ready, address.
  const lobby::SlotRow& slot() const { return row_; }
  bool free() const { return row_.free(); }

  void setSlotNumber(int n) { slotNumber = n; }
  void fillSlotChoices();
  void resetRow();
  void refreshRow();
  void setPlayer(const std::string& name, int avatar, int ship, const QColor& colour, const std::string& address);
  void setPlayer(const lobby::TInsertFormat& record);
  bool setBot(int rosterIndex);
  void openSlot();
  void closeSlot();
  void showSlotOpen();
  void setReady(bool value);

  // The slot menu's change handler: run for the user's choices only (the menu's activated signal).
  void slotMenuChanged(int choice);

 private:
  void applyViewMode();
  void hidePictures();
  void showOpenCaption();
  bool showPicture(PictureBox* box, const PictureList& list, int number, const char* what, std::string& error);
  bool editState(const std::function<bool(lobby::LobbyState&)>& edit) const;
  // Frees the slot in the lobby's state as the slot menu's choice asks (lobby::vacateSlot).
  bool vacateInState(const lobby::SlotRow& shown, lobby::Vacate how) const;
  bool nameFreeInLobby(int rosterIndex) const;
  bool confirmRemoval();
  void revert();
  void keep();
  bool host() const { return viewMode == 1; }
  void call(const std::function<void(int)>& hook) const {
    if (host() && hook) hook(slotNumber);
  }
  void fightButton() const {
    if (host() && hooks_.updateFightButton) hooks_.updateFightButton();
  }

  lobby::SlotRow row_;
  PlayerEntryHooks hooks_;
};
