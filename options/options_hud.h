#pragma once
#include "kit/menuDialog.h"

// HUD options that nothing opens yet.
class TFRM_optionsHud : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsHud(QWidget* parent = nullptr);
};
extern TFRM_optionsHud* FRM_optionsHud;
