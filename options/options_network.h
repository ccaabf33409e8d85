#pragma once
#include "kit/menuDialog.h"

// Network options that nothing opens yet.
class TFRM_optionsNetwork : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsNetwork(QWidget* parent = nullptr);
};
extern TFRM_optionsNetwork* FRM_optionsNetwork;
