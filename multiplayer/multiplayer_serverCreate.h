#pragma once
#include "shell/menuDialog.h"

// Names and opens a new session.
class TFRM_serverCreate : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_serverCreate(QWidget* parent = nullptr);
};
extern TFRM_serverCreate* FRM_serverCreate;

void openServerCreate();
