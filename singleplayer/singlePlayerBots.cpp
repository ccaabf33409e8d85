#include "singlePlayerBots.h"

TFRM_singlePlayerBots* FRM_singlePlayerBots = nullptr;

TFRM_singlePlayerBots::TFRM_singlePlayerBots(QWidget* parent) : MenuDialog("FRM_singlePlayerBots", "Bots", QSize(480, 360), true, parent) {}
