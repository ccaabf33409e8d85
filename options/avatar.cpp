#include "avatar.h"

TFRM_avatar* FRM_avatar = nullptr;

TFRM_avatar::TFRM_avatar(QWidget* parent) : MenuDialog("FRM_avatar", "Choose your avatar", QSize(480, 360), true, parent) {}

void showAvatar() {
  FRM_avatar->openModal();
}
