#include "options_color.h"

TFRM_playerColor* FRM_playerColor = nullptr;

TFRM_playerColor::TFRM_playerColor(QWidget* parent) : MenuDialog("FRM_playerColor", "Color", QSize(480, 360), true, parent) {}

void showPlayerColor() {
  FRM_playerColor->openModal();
}
