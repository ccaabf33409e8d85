#pragma once
#include "kit/menuDialog.h"

// A map-cycle editor that nothing opens yet.
class TFRM_mapSelection : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_mapSelection(QWidget* parent = nullptr);
};
extern TFRM_mapSelection* FRM_mapSelection;
