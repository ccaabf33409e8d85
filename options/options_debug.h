#pragma once
#include "shell/menuDialog.h"

// The engine's debug switches.
class TFRM_optionsDebug : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsDebug(QWidget* parent = nullptr);
};
extern TFRM_optionsDebug* FRM_optionsDebug;

void showDebug();
