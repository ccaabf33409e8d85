/*
 * Builds the player settings dialog and moves its values between the controls and the stored
 * settings. Loading runs in two steps: the binder fills the controls, then the single-player
 * record decides which medal boxes are shown, and the settings stay open until the dialog is
 * accepted or rejected. The avatar and craft numbers live in their own dialogs between load and
 * save, while the colour lives in the colour shape here. Accepting checks a changed name, renames
 * the profile, saves under the new name and only then removes the old file.
 */
#include "options_player.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/menuPictures.h"
#include "kit/menuServices.h"
#include "kit/messages.h"
#include "kit/widgets.h"
#include "options/avatar.h"
#include "options/iniControls.h"
#include "options/options_color.h"
#include "options/ship.h"
#include "platform/cp1252.h"
#include "platform/fileOps.h"
#include "settings/currentProfile.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "settings/playerProfile.h"
#include "settings/profileStore.h"
#include "singleplayer/singleRecord.h"

// The load and save code also uses FRM_avatar and FRM_ship, so those dialogs must exist before
// this one is opened.
TFRM_optionsPlayer* FRM_optionsPlayer = nullptr;

using platform::MsgButton;
using platform::MsgKind;

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  if (hint) b->setToolTip(hint);
  // Buttons in a dialog are auto-default unless told otherwise, and Enter in the name field could
  // then press one of them.
  b->setAutoDefault(false);
  return b;
}

// A picture group: the picture over the button that changes it.
QGroupBox* pictureGroup(QWidget* parent, const char* name, const char* caption, PictureBox*& picture,
                        const char* pictureName, QPushButton* change) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(name);
  auto* rows = new QVBoxLayout(group);
  // Handed back through the reference parameter, so the caller's member is set by the time the
  // group is returned.
  picture = new PictureBox(group);
  picture->setObjectName(pictureName);
  picture->setFixedSize(173, 173);
  picture->setScaledContents(true);
  change->setParent(group);
  rows->addWidget(picture, 0, Qt::AlignHCenter);
  rows->addWidget(change, 0, Qt::AlignHCenter);
  return group;
}

}  // namespace

TFRM_optionsPlayer::TFRM_optionsPlayer(QWidget* parent)
    : OptionsDialog("FRM_optionsPlayer", "Player", QSize(), true, parent) {
  auto* outer = new QVBoxLayout(this);

  auto* general = new QGroupBox("General", this);
  general->setObjectName("GRP_general");
  auto* grid = new QGridLayout(general);
  auto* nameLabel = new QLabel("Name:", general);
  nameLabel->setObjectName("LBL_name");
  EDT_name = new QLineEdit(general);
  EDT_name->setObjectName("EDT_name");
  auto* colorLabel = new QLabel("Color:", general);
  colorLabel->setObjectName("LBL_color");
  SHP_color = new ColorShape(general);
  SHP_color->setObjectName("SHP_color");
  SHP_color->setFixedSize(64, 24);
  BTN_color = button(general, "BTN_color", "C&hoose", "Choose your own color");
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(EDT_name, 0, 1, 1, 2);
  grid->addWidget(colorLabel, 1, 0);
  grid->addWidget(SHP_color, 1, 1);
  grid->addWidget(BTN_color, 1, 2, Qt::AlignLeft);
  grid->setColumnStretch(2, 1);
  outer->addWidget(general);

  auto* pictures = new QHBoxLayout;
  BTN_avatar = button(this, "BTN_avatar", "&Avatar", "Select a skin to describe your own personality");
  BTN_ship = button(this, "BTN_ship", "&Varnix", "Choose your ship to destroy and begin your battle");
  pictures->addWidget(pictureGroup(this, "GRP_avatar", "Avatar", IMG_avatar, "IMG_avatar", BTN_avatar));
  pictures->addWidget(pictureGroup(this, "GRP_varnix", "Varnix", IMG_ship, "IMG_ship", BTN_ship));
  outer->addLayout(pictures);

  auto* skin = new QGroupBox("Medal skin", this);
  skin->setObjectName("GRP_skin");
  auto* medals = new QHBoxLayout(skin);
  for (auto [box, name, caption] : {std::tuple{&CBX_bronze, "CBX_bronze", "Bronze"},
                                    std::tuple{&CBX_silver, "CBX_silver", "Silver"},
                                    std::tuple{&CBX_gold, "CBX_gold", "Gold"}}) {
    *box = new QCheckBox(caption, skin);
    (*box)->setObjectName(name);
    medals->addWidget(*box);
    // The lambda outlives this pass of the loop, so it captures a plain copy of the pointer, not
    // the loop's own binding.
    QCheckBox* const self = *box;
    connect(self, &QCheckBox::toggled, this, [this, self](bool on) {
      // Only checking a box acts. The unchecking done by medalCheck also emits toggled, but with
      // false, so it does not come back here.
      if (on) medalCheck(self);
    });
  }
  medals->addStretch(1);
  outer->addWidget(skin);

  addOkCancel(outer);

  // The profile's parts, read as the profile reader reads them; the avatar and the skin are written
  // after the craft.
  namespace player = settings::keys::player;
  using settings::readPlayerProfile;
  // Each custom entry pairs a load function with a save function. The entries without a rank are
  // saved before those with rank 1.
  binder = IniBinder{{
      // The edit shows the name as stored, blanks and all; it is saved without them.
      IniBinder::custom(
          [this] {
            iniReadEdit(player::name.section, player::name.name, EDT_name);
            // Taken from the edit after the same conversion accept uses, so an untouched field
            // compares equal and is not seen as a rename.
            loadedName = platform::toCp1252(EDT_name->text());
          },
          [this] { settings::write(player::name, settings::trimBlanks(platform::toCp1252(EDT_name->text()))); }),
      IniBinder::custom(
          [this] {
            // The three channels are loaded as one colour but saved under three separate keys.
            const settings::PlayerProfile p = readPlayerProfile();
            SHP_color->setColor(QColor(p.red, p.green, p.blue));
          },
          [this] {
            const QColor c = SHP_color->color();
            settings::write(player::colorRed, static_cast<settings::Byte>(c.red()));
            settings::write(player::colorGreen, static_cast<settings::Byte>(c.green()));
            settings::write(player::colorBlue, static_cast<settings::Byte>(c.blue()));
          }),
      IniBinder::custom(
          [this] {
            const int avatar = readPlayerProfile().avatar;
            // Stored numbers start at 1 and picture positions at 0: avatar 3 shows picture 2.
            IMG_avatar->setPixmap(menuPictures().avatar.picture(avatar - 1));
            // The chooser's own field is what the save function writes, so each load must reset
            // it; otherwise a choice made before a Cancel would be saved later.
            FRM_avatar->currentAvatar = avatar;
          },
          [] { settings::write(player::avatar, FRM_avatar->currentAvatar); })
          .savedAtRank(1),
      IniBinder::custom(
          [this] {
            const int ship = readPlayerProfile().ship;
            IMG_ship->setPixmap(menuPictures().ship.picture(ship - 1));
            FRM_ship->currentShip = ship;
          },
          [] { settings::write(player::ship, FRM_ship->currentShip); }),
      IniBinder::custom(
          [this] {
            // Skin 0 (or anything else) leaves the boxes as they were.
            const int skin = readPlayerProfile().skin;
            // Checking a box that was unchecked fires medalCheck, which clears the other two.
            if (skin == 1) CBX_bronze->setChecked(true);
            if (skin == 2) CBX_silver->setChecked(true);
            if (skin == 3) CBX_gold->setChecked(true);
          },
          // Written as the text the boxes give; read back as an integer.
          [this] { iniWriteString(player::skin.section, player::skin.name, skinValue()); })
          .savedAtRank(1),
  }};

  connect(BTN_color, &QPushButton::clicked, this, &TFRM_optionsPlayer::BTN_colorClick);
  connect(BTN_avatar, &QPushButton::clicked, this, &TFRM_optionsPlayer::BTN_avatarClick);
  connect(BTN_ship, &QPushButton::clicked, this, &TFRM_optionsPlayer::BTN_shipClick);
}

void TFRM_optionsPlayer::medalCheck(QCheckBox* checked) {
  // One skin at most; all three may be unchecked.
  for (QCheckBox* box : {CBX_bronze, CBX_silver, CBX_gold}) {
    if (box != checked) box->setChecked(false);
  }
}

void TFRM_optionsPlayer::loadSettings() {
  // The order matters: loadPlayer closes the settings when it is done, while readSkinType has to
  // leave them open. The boxes are also checked first and hidden afterwards, so a stored skin that
  // is not earned stays checked but hidden, and skinValue ignores it.
  loadPlayer();
  readSkinType();
}

void TFRM_optionsPlayer::loadPlayer() {
  iniOpen();
  binder.load();
  iniClose();
}

void TFRM_optionsPlayer::readSkinType() {
  // Left open: Accept closes it; after Cancel it is let go without a profile refresh.
  iniOpen();
  const std::string plain = decodeSingleStatus(settings::read(settings::keys::single::status));
  // Every load of this dialog also sets the stored single-player result to "none".
  settings::write(settings::keys::single::result, "none");
  // A record nobody can read earns nothing.
  const auto sets = parseSingleStatus(plain);
  QCheckBox* const boxes[] = {CBX_bronze, CBX_silver, CBX_gold};
  // All boxes start hidden, so a medal offered at an earlier opening does not linger when the
  // record read now lacks it.
  for (QCheckBox* box : boxes) {
    box->setEnabled(false);
    box->hide();
  }
  // The first three sets of the record stand for bronze, silver and gold, in the order of the
  // boxes array.
  for (size_t i = 0; i < 3; ++i) {
    if (sets && levelComplete((*sets)[i])) {
      boxes[i]->setEnabled(true);
      boxes[i]->show();
    }
  }
}

// Later tests overwrite earlier ones, so the highest visible checked medal wins. Silver checked
// and shown gives "2"; silver checked but hidden gives "0".
std::string TFRM_optionsPlayer::skinValue() const {
  char value = '0';
  // Hidden is what the player was not offered, whether or not the window is on the screen now.
  if (CBX_bronze->isChecked() && !CBX_bronze->isHidden()) value = '1';
  if (CBX_silver->isChecked() && !CBX_silver->isHidden()) value = '2';
  if (CBX_gold->isChecked() && !CBX_gold->isHidden()) value = '3';
  return std::string(1, value);
}

// Opens and closes the settings itself, which is why accept closes what readSkinType left open
// before calling this.
void TFRM_optionsPlayer::savePlayer() {
  iniOpen();
  binder.save();
  iniClose();
}

// Nothing is renamed or saved until the name has passed. The rename comes next, then
// currentProfile, then the save, so that closing the settings works with the new name. The old
// file goes last, when the new profile has been written.
void TFRM_optionsPlayer::accept() {
  // A refused name leaves the settings closed; a second try must not close them twice.
  if (iniIsOpen()) iniClose();
  const std::string name = platform::toCp1252(EDT_name->text());
  const bool renamed = name != loadedName;
  if (renamed) {
    // An empty text means the name is accepted. Otherwise the dialog stays open with the player's
    // edits, and loadedName is unchanged for the next try.
    const NameRefusal refusal = checkRenamedProfileName(name);
    if (!refusal.text.empty()) {
      messageDlg(refusal.text, MsgKind::confirmation, {MsgButton::ok}, this);
      if (refusal.focusName) EDT_name->setFocus();
      return;
    }
    renameProfileFile(loadedName, name);
  }
  // An unchanged name is taken unchecked, but a hand-edited one that would lead out of the profile
  // folder never becomes the profile the settings are copied to.
  if (staysInProfileFolder(name)) currentProfile = name;
  showUser(currentProfile);
  savePlayer();
  // The old name gets the same folder test as the new one before its file is deleted, and a file
  // that is already gone is no error.
  if (renamed && staysInProfileFolder(loadedName) && platform::fileExists(profileFilePath(loadedName))) {
    std::string unused;
    // The error text is dropped on purpose of the call's signature alone: a failed removal does
    // not keep the dialog from closing.
    platform::removeFile(profileFilePath(loadedName), unused);
  }
  // Goes straight to MenuDialog, since the saving has already been done above.
  MenuDialog::accept();
}

void TFRM_optionsPlayer::reject() {
  // Nothing is written: what readSkinType left open is let go without refreshing the profile.
  if (iniIsOpen()) iniRelease();
  MenuDialog::reject();
}

// The picture changes at once, but the number is written only when this dialog is accepted. Each
// hideWhileModal needs its showAgain, or the dialog would stay hidden.
void TFRM_optionsPlayer::BTN_avatarClick() {
  hideWhileModal();
  const int position = showAvatar();
  IMG_avatar->setPixmap(menuPictures().avatar.picture(position));
  showAgain();
}

// showShip returns a list position and has already set FRM_ship->currentShip to one more. Position
// 2 therefore shows picture 2 here and is saved as craft 3.
void TFRM_optionsPlayer::BTN_shipClick() {
  hideWhileModal();
  const int position = showShip();
  IMG_ship->setPixmap(menuPictures().ship.picture(position));
  showAgain();
}

// The colour shape is the only holder of the chosen colour until savePlayer reads it back.
void TFRM_optionsPlayer::BTN_colorClick() {
  hideWhileModal();
  const QColor c = SHP_color->color();
  SHP_color->setColor(showPlayerColor(c.red(), c.green(), c.blue()));
  showAgain();
}

void showPlayerOptions() {
  FRM_optionsPlayer->showOptions();
}
