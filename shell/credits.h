#pragma once
#include "kit/menuDialog.h"

// The people who made the game.
class TFRM_credits : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_credits(QWidget* parent = nullptr);
};
extern TFRM_credits* FRM_credits;

void showCredits();
