#pragma once
#include "options/choiceDialog.h"

class QPlainTextEdit;
class PictureBox;

// Chooses the player's avatar.
class TFRM_avatar : public ChoiceDialog {
  Q_OBJECT
 public:
  explicit TFRM_avatar(QWidget* parent = nullptr);

  // The window as showAvatar opens it, without the modal run.
  void prepare();
  // After the run: the avatar chosen (or the one it opened on), as a list position.
  int finish();

  PictureBox* IMG_avatar;
  QPlainTextEdit* MMO_ship;

  int currentAvatar = 1;  // avatar number 1 to 5
  int openAvatar = 0;     // the list position at opening

 protected:
  void listChange(int position) override;
  void showChoice(int position) override;
};
extern TFRM_avatar* FRM_avatar;

// The avatar dialog; returns the chosen avatar's list position.
int showAvatar();
