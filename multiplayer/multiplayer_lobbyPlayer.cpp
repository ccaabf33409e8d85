#include "multiplayer/multiplayer_lobbyPlayer.h"

#include <QCheckBox>
#include <QComboBox>

#include "kit/languageTexts.h"
#include "kit/menuPictures.h"
#include "kit/messages.h"
#include "multiplayer/botRoster.h"
#include "multiplayer/lobbyHostRules.h"
#include "platform/cp1252.h"

namespace {

constexpr int kOpenItem = lobby::slotMenu::openItem;
constexpr int kCloseItem = lobby::slotMenu::closeItem;

constexpr int kPicture = 32;

}  // namespace

TPlayerEntry::TPlayerEntry(QWidget* parent, PlayerEntryHooks hooks) : EmbeddedForm(parent), hooks_(std::move(hooks)) {
  // The row takes the lobby's skin through style-sheet inheritance; a sheet of its own would only
  // make eight more copies to polish.
  setFixedSize(kWidth, kHeight);
  CBX_ready = new QCheckBox(this);
  CBX_ready->setObjectName("CBX_ready");
  CBX_ready->setGeometry(6, 12, 20, 20);
  CBX_ready->setEnabled(false);
  CBO_slot = new QComboBox(this);
  CBO_slot->setObjectName("CBO_slot");
  CBO_slot->setGeometry(30, 10, 158, 24);
  IMG_varnix = new PictureBox(this);
  IMG_varnix->setObjectName("IMG_varnix");
  IMG_avatar = new PictureBox(this);
  IMG_avatar->setObjectName("IMG_avatar");
  for (PictureBox* box : {IMG_varnix, IMG_avatar}) box->setScaledContents(true);
  IMG_varnix->setGeometry(196, 6, kPicture, kPicture);
  IMG_avatar->setGeometry(234, 6, kPicture, kPicture);
  SHP_color = new FilledShape(this);
  SHP_color->setObjectName("SHP_color");
  SHP_color->setGeometry(272, 6, kPicture, kPicture);
  // activated, unlike currentIndexChanged, comes from the user alone: the program's own selections
  // (revert, setPlayer, closeSlot) never run the handler.
  connect(CBO_slot, &QComboBox::activated, this, &TPlayerEntry::slotMenuChanged);
  fillSlotChoices();
  hidePictures();
}

void TPlayerEntry::fillSlotChoices() {
  CBO_slot->clear();
  for (const std::string& caption : res_windowTexts.lobbySlotCaptions) CBO_slot->addItem(platform::fromCp1252(caption));
  for (const lobby::RosterBot& bot : lobby::kBotRoster) CBO_slot->addItem(platform::fromCp1252(bot.name));
  CBO_slot->setCurrentIndex(kOpenItem);
}

void TPlayerEntry::resetRow() {
  lobby::openSlot(row_);
  hidePictures();
  CBX_ready->setChecked(false);
  fillSlotChoices();
  // The rows live as long as the window and serve every lobby it opens, so a reset row must be what a
  // newly made one is: no earlier choice, and the menu as open to use as its viewMode allows.
  lastChoice = kOpenItem;
  applyViewMode();
}

void TPlayerEntry::applyViewMode() {
  const bool editable = viewMode != 2;
  setEnabled(editable);
  CBO_slot->setEnabled(editable);
}

void TPlayerEntry::refreshRow() {
  applyViewMode();
  // The host's own row is never changed through its menu.
  if (viewMode == 1 && slotNumber == 1 && CBO_slot->count() > 1) CBO_slot->setEnabled(false);
  if (!row_.closed && !row_.isBot && row_.occupied) CBO_slot->setItemText(kOpenItem, platform::fromCp1252(row_.playerName));
  CBX_ready->setChecked(row_.ready);
}

void TPlayerEntry::setPlayer(const lobby::TInsertFormat& record) {
  setPlayer(record.name, record.avatar, record.ship, QColor(record.red, record.green, record.blue), record.address);
}

void TPlayerEntry::setPlayer(const std::string& name, int avatar, int ship, const QColor& colour,
                             const std::string& address) {
  lobby::TInsertFormat r;
  r.slotIndex = slotNumber - 1;
  r.name = name;
  r.avatar = avatar;
  r.ship = ship;
  r.red = static_cast<std::uint8_t>(colour.red());
  r.green = static_cast<std::uint8_t>(colour.green());
  r.blue = static_cast<std::uint8_t>(colour.blue());
  r.address = address;
  lobby::setPlayer(row_, r);
  CBO_slot->setItemText(kOpenItem, platform::fromCp1252(name));
  CBO_slot->setCurrentIndex(kOpenItem);
  applyViewMode();
  SHP_color->setBrushColor(QColor(r.red, r.green, r.blue));
  SHP_color->show();
  // A number the lists do not hold leaves that picture hidden; name and colour are shown all the same.
  std::string error;
  const bool avatarShown = showPicture(IMG_avatar, menuPictures().avatar, avatar, "avatar", error);
  const bool shipShown = showPicture(IMG_varnix, menuPictures().ship, ship, "ship", error);
  if (avatarShown && shipShown) return;
  const std::string text = "_TEST_\r\n" + error;
  if (hooks_.pictureMissing) {
    hooks_.pictureMissing(text);
  } else {
    plainMessage(text, platform::MsgKind::information, this);
  }
}

bool TPlayerEntry::showPicture(PictureBox* box, const PictureList& list, int number, const char* what,
                               std::string& error) {
  const int index = number - 1;
  QPixmap picture;
  if (index >= 0 && index < list.count()) picture = list.picture(index);
  if (picture.isNull()) {
    box->clear();
    box->hide();
    // The first failure is the one reported.
    if (error.empty()) {
      error = index >= 0 && index < list.count()
                  ? std::string(what) + " picture " + std::to_string(number) + " could not be read from its list"
                  : std::string(what) + " picture " + std::to_string(number) + " is not in its list of " +
                        std::to_string(list.count()) + " pictures";
    }
    return false;
  }
  box->setPixmap(picture);
  box->show();
  return true;
}

bool TPlayerEntry::setBot(int rosterIndex) {
  if (!lobby::validRosterIndex(rosterIndex) || row_.occupied) return false;
  const int index = slotNumber - 1;
  // Checked and placed in one step under the lobby's lock, so a joiner cannot take the slot between.
  if (!editState([&](lobby::LobbyState& s) { return lobby::placeBot(s, index, rosterIndex); })) return false;
  setPlayer(lobby::botRecord(rosterIndex, index));
  lobby::makeBot(row_, rosterIndex);
  fightButton();
  call(hooks_.announceSlot);
  return true;
}

void TPlayerEntry::showOpenCaption() {
  CBO_slot->setItemText(kOpenItem, platform::fromCp1252(res_windowTexts.lobbySlotCaptions[kOpenItem]));
}

void TPlayerEntry::hidePictures() {
  IMG_varnix->hide();
  IMG_avatar->hide();
  SHP_color->hide();
}

void TPlayerEntry::openSlot() {
  lobby::openSlot(row_);
  showOpenCaption();
  hidePictures();
  fightButton();
  call(hooks_.announceSlotOpen);
}

void TPlayerEntry::closeSlot() {
  openSlot();
  CBO_slot->setCurrentIndex(kCloseItem);
  lobby::closeSlot(row_);
  fightButton();
  call(hooks_.announceSlotClosed);
}

void TPlayerEntry::showSlotOpen() {
  // The row becomes what the client's state already holds for an opened slot.
  lobby::openSlot(row_);
  showOpenCaption();
  CBO_slot->setCurrentIndex(kOpenItem);
  hidePictures();
}

void TPlayerEntry::setReady(bool value) {
  row_.ready = value;
  fightButton();
}

bool TPlayerEntry::editState(const std::function<bool(lobby::LobbyState&)>& edit) const {
  return hooks_.editState && hooks_.editState(edit);
}

bool TPlayerEntry::vacateInState(const lobby::SlotRow& shown, lobby::Vacate how) const {
  const int index = slotNumber - 1;
  return editState([&](lobby::LobbyState& s) { return lobby::vacateSlot(s, index, shown, how); });
}

bool TPlayerEntry::nameFreeInLobby(int rosterIndex) const {
  const std::string_view name = lobby::kBotRoster[static_cast<size_t>(rosterIndex)].name;
  return editState([&](lobby::LobbyState& s) { return lobby::nameFree(s, name); });
}

bool TPlayerEntry::confirmRemoval() {
  const std::string text = languageMessage(128) + row_.playerName + languageMessage(129);
  return messageDlg(text, platform::MsgKind::confirmation, {platform::MsgButton::yes, platform::MsgButton::no},
                    this) == platform::MsgButton::yes;
}

void TPlayerEntry::revert() {
  CBO_slot->setCurrentIndex(lastChoice);
}

void TPlayerEntry::keep() {
  lastChoice = CBO_slot->currentIndex();
  refreshRow();
}

void TPlayerEntry::slotMenuChanged(int choice) {
  const int p = lastChoice;
  // What the row showed when the choice was made. The question box below runs the lobby's timer, so
  // the slot may change hands before the host answers; the state is changed only if it has not.
  const lobby::SlotRow shown = row_;
  // A client's rows follow the host alone; the host's own row is never changed through its menu.
  const lobby::SlotMenuChoice c = lobby::slotMenuChoice(choice, p, host() && slotNumber != 1, shown);
  using Act = lobby::SlotMenuAct;
  switch (c.act) {
    case Act::nothing: return;
    case Act::revert: return revert();
    case Act::keepPrevious:
      CBO_slot->setCurrentIndex(p);
      return keep();
    case Act::placeBot: return setBot(c.rosterIndex) ? keep() : revert();
    case Act::open:
    case Act::kick:
    case Act::close:
    case Act::replaceByBot: break;
  }
  if (c.act == Act::replaceByBot && !nameFreeInLobby(c.rosterIndex)) return revert();
  if (c.ask && !confirmRemoval()) return revert();
  if (!vacateInState(shown, c.vacate)) return revert();
  if (c.kickOccupant && hooks_.kickSlot) hooks_.kickSlot(slotNumber, shown.ip);
  switch (c.act) {
    case Act::open:
      lobby::openSlot(row_);
      fightButton();
      call(hooks_.announceSlotOpen);
      break;
    case Act::kick:
      openSlot();
      CBO_slot->setCurrentIndex(kOpenItem);
      break;
    case Act::close:
      if (shown.occupied) openSlot();
      closeSlot();
      break;
    case Act::replaceByBot:
      openSlot();
      setBot(c.rosterIndex);
      break;
    case Act::nothing:
    case Act::revert:
    case Act::keepPrevious:
    case Act::placeBot: break;
  }
  keep();
}
