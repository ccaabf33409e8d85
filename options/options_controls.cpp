#include "options_controls.h"

TFRM_optionsControls* FRM_optionsControls = nullptr;

TFRM_optionsControls::TFRM_optionsControls(QWidget* parent) : MenuDialog("FRM_optionsControls", "Controls", QSize(480, 360), true, parent) {}

void showControls() {
  FRM_optionsControls->openModal();
}
