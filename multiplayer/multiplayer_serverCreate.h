#pragma once
#include "kit/menuDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Names a new session and runs the lobby as its host. The dialog steps aside while its lobby runs and
// closes when the lobby has ended.
class TFRM_serverCreate : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_serverCreate(QWidget* parent = nullptr);

  // Everything openServerCreate does before the modal run; false when the settings file cannot be
  // opened, and the dialog is then not shown.
  bool prepare();
  void BTN_createClick();

  QLabel* LBL_sessionName;
  QLineEdit* EDT_sessionName;
  QPushButton* BTN_create;
  QPushButton* BTN_cancel;
};
extern TFRM_serverCreate* FRM_serverCreate;

void openServerCreate();
