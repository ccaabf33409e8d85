#pragma once
#include "shell/menuDialog.h"

// Asks for the name of a new profile.
class TFRM_profileCreate : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_profileCreate(QWidget* parent = nullptr);
};
extern TFRM_profileCreate* FRM_profileCreate;
