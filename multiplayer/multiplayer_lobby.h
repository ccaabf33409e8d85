#pragma once
#include "shell/menuDialog.h"

// The lobby where the players of a session meet.
class TFRM_multiplayerLobby : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_multiplayerLobby(QWidget* parent = nullptr);
};
extern TFRM_multiplayerLobby* FRM_multiplayerLobby;
