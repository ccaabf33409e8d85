#pragma once
#include "shell/menuDialog.h"

// Key, mouse and joystick bindings.
class TFRM_optionsControls : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsControls(QWidget* parent = nullptr);
};
extern TFRM_optionsControls* FRM_optionsControls;

void showControls();
