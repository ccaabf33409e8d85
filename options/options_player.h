#pragma once
#include "shell/menuDialog.h"

// The player's name, craft, avatar, colour and medal skin.
class TFRM_optionsPlayer : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsPlayer(QWidget* parent = nullptr);
};
extern TFRM_optionsPlayer* FRM_optionsPlayer;

void showPlayerOptions();
