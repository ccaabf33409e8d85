#pragma once
#include "shell/menuDialog.h"

// Sets up and starts a single-player game.
class TFRM_singleplayer : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_singleplayer(QWidget* parent = nullptr);
};
extern TFRM_singleplayer* FRM_singleplayer;

void showSingleplayer();
