#pragma once
#include "kit/menuDialog.h"

// A statistics window the menu creates but nothing opens yet.
class TFRM_stats : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_stats(QWidget* parent = nullptr);
};
extern TFRM_stats* FRM_stats;
