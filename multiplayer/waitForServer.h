#pragma once
#include "shell/menuDialog.h"

// Shown while a client waits for the host's game.
class TFRM_waitForServer : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_waitForServer(QWidget* parent = nullptr);
};
extern TFRM_waitForServer* FRM_waitForServer;
