#pragma once
#include "shell/menuDialog.h"

// Captures the key for one game action.
class TFRM_input : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_input(QWidget* parent = nullptr);
};
extern TFRM_input* FRM_input;
