#pragma once
#include "kit/menuDialog.h"

// A score ranking that nothing opens yet.
class TFRM_rankingSingle : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_rankingSingle(QWidget* parent = nullptr);
};
extern TFRM_rankingSingle* FRM_rankingSingle;
