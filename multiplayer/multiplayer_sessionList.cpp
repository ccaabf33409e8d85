#include "multiplayer_sessionList.h"

TFRM_multiplayer_sessionList* FRM_multiplayer_sessionList = nullptr;

TFRM_multiplayer_sessionList::TFRM_multiplayer_sessionList(QWidget* parent) : MenuDialog("FRM_multiplayer_sessionList", "Session list", QSize(480, 360), true, parent) {}

void openSessionList() {
  FRM_multiplayer_sessionList->openModal();
}
