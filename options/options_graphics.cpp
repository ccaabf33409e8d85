#include "options_graphics.h"

TFRM_optionsGraphics* FRM_optionsGraphics = nullptr;

TFRM_optionsGraphics::TFRM_optionsGraphics(QWidget* parent) : MenuDialog("FRM_optionsGraphics", "Graphics", QSize(480, 360), true, parent) {}

void showGraphics() {
  FRM_optionsGraphics->openModal();
}
