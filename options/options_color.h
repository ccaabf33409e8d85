#pragma once
#include "shell/menuDialog.h"

// Chooses the player's colour.
class TFRM_playerColor : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_playerColor(QWidget* parent = nullptr);
};
extern TFRM_playerColor* FRM_playerColor;

void showPlayerColor();
