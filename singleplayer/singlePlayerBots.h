#pragma once
#include "kit/menuDialog.h"

// A bot selection that nothing opens yet.
class TFRM_singlePlayerBots : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_singlePlayerBots(QWidget* parent = nullptr);
};
extern TFRM_singlePlayerBots* FRM_singlePlayerBots;
