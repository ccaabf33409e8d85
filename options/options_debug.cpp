#include "options_debug.h"

TFRM_optionsDebug* FRM_optionsDebug = nullptr;

TFRM_optionsDebug::TFRM_optionsDebug(QWidget* parent) : MenuDialog("FRM_optionsDebug", "Debug", QSize(480, 360), false, parent) {}

void showDebug() {
  FRM_optionsDebug->openModal();
}
