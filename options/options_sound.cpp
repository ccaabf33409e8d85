#include "options_sound.h"

TFRM_optionsSound* FRM_optionsSound = nullptr;

TFRM_optionsSound::TFRM_optionsSound(QWidget* parent) : MenuDialog("FRM_optionsSound", "Sounds", QSize(480, 360), true, parent) {}

void showSound() {
  FRM_optionsSound->openModal();
}
