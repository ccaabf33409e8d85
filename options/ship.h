#pragma once
#include "shell/menuDialog.h"

// Chooses the player's craft.
class TFRM_ship : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_ship(QWidget* parent = nullptr);
};
extern TFRM_ship* FRM_ship;

void showShip();
