#pragma once
#include <string>

#include "kit/menuDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the name of a new profile and makes its file.
class TFRM_profileCreate : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_profileCreate(QWidget* parent = nullptr);

  // Everything createProfileDialog does before running the dialog.
  void prepare();
  // Checks the name in the edit and makes the profile; false with the player told why.
  bool createProfile();

  void BTN_createClick();
  void BTN_cancelClick();

  std::string createdName;
  // The last attempt failed on the profile's file, not on the name.
  bool fileFailed = false;

  QGroupBox* GRB_profilename;
  QLabel* LBL_name;
  QLineEdit* EDT_name;
  QPushButton* BTN_create;
  QPushButton* BTN_cancel;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;
};
extern TFRM_profileCreate* FRM_profileCreate;

// Shows the creation dialog; the created profile's name, or empty.
std::string createProfileDialog();
