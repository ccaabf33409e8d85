#pragma once
#include "shell/menuDialog.h"

// The player's profiles: choose, create and delete them.
class TFRM_profile : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_profile(QWidget* parent = nullptr);
};
extern TFRM_profile* FRM_profile;

void showProfiles();
