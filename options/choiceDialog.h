#pragma once
#include <array>
#include <string>

#include "kit/menuDialog.h"

class QComboBox;
class QPushButton;

// A dialog that picks one of five numbered things (a craft, an avatar) from a list: it opens on the
// current choice, Ok confirms what the list shows, Cancel and Esc give back the choice it opened with.
class ChoiceDialog : public MenuDialog {
  Q_OBJECT
 public:
  QComboBox* CBO_choose;
  QPushButton* BTN_ok;
  QPushButton* BTN_cancle;
  bool confirmed = false;

  void reject() override;

 protected:
  ChoiceDialog(const char* formName, const char* designCaption, const char* listHint, QWidget* parent);

  // Centres the window, clears confirmed, fills the list with the names and selects the position
  // (a number outside the list selects nothing) without running the change handler, then shows it.
  void openOn(const std::array<std::string, 5>& names, int position);
  // The position the run ends on: the listed one when confirmed (and one is listed), otherwise the
  // opening one.
  int closingPosition(int opening) const;

  // The list's change handler, and how the dialog shows a position.
  virtual void listChange(int position) = 0;
  virtual void showChoice(int position) = 0;
};
