#pragma once
#include "shell/menuDialog.h"

// Finds the sessions on the local network and joins one.
class TFRM_multiplayer_sessionList : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_multiplayer_sessionList(QWidget* parent = nullptr);
};
extern TFRM_multiplayer_sessionList* FRM_multiplayer_sessionList;

void openSessionList();
