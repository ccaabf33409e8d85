#include "options_player.h"

TFRM_optionsPlayer* FRM_optionsPlayer = nullptr;

TFRM_optionsPlayer::TFRM_optionsPlayer(QWidget* parent) : MenuDialog("FRM_optionsPlayer", "Player", QSize(480, 360), true, parent) {}

void showPlayerOptions() {
  FRM_optionsPlayer->openModal();
}
