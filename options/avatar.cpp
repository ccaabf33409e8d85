/*
 * Lets the player preview avatars and keeps the pick in currentAvatar, which counts from 1 while
 * the list counts from 0. showAvatar runs prepare, the modal loop and finish in that order. A pick
 * goes through listChange to showChoice, which overwrites currentAvatar at once, so finish has to
 * follow the modal loop to bring the opening avatar back after a cancel.
 */
#include "avatar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/languageTexts.h"
#include "kit/menuPictures.h"
#include "kit/widgets.h"
#include "platform/cp1252.h"

TFRM_avatar* FRM_avatar = nullptr;

TFRM_avatar::TFRM_avatar(QWidget* parent)
    : ChoiceDialog("FRM_avatar", "Choose your avatar", "Select a skin to describe your own personality", parent) {
  auto* outer = new QVBoxLayout(this);
  auto* listRow = new QHBoxLayout;
  auto* listLabel = new QLabel("Avatar:", this);
  listLabel->setObjectName("LBL_choose");
  listRow->addWidget(listLabel);
  listRow->addWidget(CBO_choose, 1);
  outer->addLayout(listRow);
  IMG_avatar = new PictureBox(this);
  IMG_avatar->setObjectName("IMG_avatar");
  IMG_avatar->setFixedSize(256, 256);
  IMG_avatar->setScaledContents(true);
  outer->addWidget(IMG_avatar, 0, Qt::AlignHCenter);
  MMO_ship = new QPlainTextEdit(this);
  MMO_ship->setObjectName("MMO_ship");
  MMO_ship->setReadOnly(true);
  MMO_ship->setFixedHeight(64);
  outer->addWidget(MMO_ship);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BTN_ok);
  buttons->addWidget(BTN_cancle);
  outer->addLayout(buttons);
}

void TFRM_avatar::prepare() {
  openAvatar = currentAvatar - 1;
  openOn(res_avatarNames, openAvatar);
}

int TFRM_avatar::finish() {
  // Avatar 2 opens as position 1; previewing position 3 makes currentAvatar 4, and a cancel yields
  // position 1 here, which restores 2.
  const int position = closingPosition(openAvatar);
  currentAvatar = position + 1;
  return position;
}

void TFRM_avatar::listChange(int position) {
  showChoice(position);
}

void TFRM_avatar::showChoice(int position) {
  // With no entry selected the position is -1: picture and text go blank and currentAvatar keeps
  // its number.
  if (position < 0 || position >= static_cast<int>(res_avatarTexts.size())) {
    IMG_avatar->clear();
    MMO_ship->clear();
    return;
  }
  currentAvatar = position + 1;
  IMG_avatar->setPixmap(menuPictures().avatar.picture(position));
  MMO_ship->setPlainText(platform::fromCp1252(res_avatarTexts[static_cast<size_t>(position)]));
}

int showAvatar() {
  FRM_avatar->prepare();
  FRM_avatar->openModal();
  return FRM_avatar->finish();
}
