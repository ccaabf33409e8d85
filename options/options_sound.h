#pragma once
#include "shell/menuDialog.h"

// Sound and music settings.
class TFRM_optionsSound : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsSound(QWidget* parent = nullptr);
};
extern TFRM_optionsSound* FRM_optionsSound;

void showSound();
