#include "input.h"

TFRM_input* FRM_input = nullptr;

TFRM_input::TFRM_input(QWidget* parent) : MenuDialog("FRM_input", "Choose a key", QSize(480, 360), true, parent) {}
