#pragma once
#include "shell/menuDialog.h"

// The engine's graphics settings.
class TFRM_optionsGraphics : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsGraphics(QWidget* parent = nullptr);
};
extern TFRM_optionsGraphics* FRM_optionsGraphics;

void showGraphics();
