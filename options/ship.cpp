#include "ship.h"

TFRM_ship* FRM_ship = nullptr;

TFRM_ship::TFRM_ship(QWidget* parent) : MenuDialog("FRM_ship", "Choose your ship", QSize(480, 360), true, parent) {}

void showShip() {
  FRM_ship->openModal();
}
