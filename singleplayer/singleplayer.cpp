#include "singleplayer.h"

TFRM_singleplayer* FRM_singleplayer = nullptr;

TFRM_singleplayer::TFRM_singleplayer(QWidget* parent) : MenuDialog("FRM_singleplayer", "Singleplayer", QSize(480, 360), true, parent) {}

void showSingleplayer() {
  FRM_singleplayer->openModal();
}
