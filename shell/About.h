#pragma once
#include "kit/menuDialog.h"

class QLabel;

// The about box with the program's version.
class TFRM_about : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_about(QWidget* parent = nullptr);
  QLabel* LBL_version;
};
extern TFRM_about* FRM_about;

void showAbout();
