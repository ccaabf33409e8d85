#pragma once
#include "shell/menuDialog.h"

// Asks for a host's address to join directly.
class TFRM_ip : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_ip(QWidget* parent = nullptr);
};
extern TFRM_ip* FRM_ip;
