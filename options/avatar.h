#pragma once
#include "shell/menuDialog.h"

// Chooses the player's avatar.
class TFRM_avatar : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_avatar(QWidget* parent = nullptr);
};
extern TFRM_avatar* FRM_avatar;

void showAvatar();
