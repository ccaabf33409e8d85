#include "waitForServer.h"

TFRM_waitForServer* FRM_waitForServer = nullptr;

TFRM_waitForServer::TFRM_waitForServer(QWidget* parent) : MenuDialog("FRM_waitForServer", "Awaiting game state", QSize(480, 360), true, parent) {}
