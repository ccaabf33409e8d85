#include "multiplayer_serverCreate.h"

TFRM_serverCreate* FRM_serverCreate = nullptr;

TFRM_serverCreate::TFRM_serverCreate(QWidget* parent) : MenuDialog("FRM_serverCreate", "Create a new multiplayer session", QSize(480, 360), true, parent) {}

void openServerCreate() {
  FRM_serverCreate->openModal();
}
