#pragma once
#include <functional>
#include <span>
#include <string>

#include "kit/menuDialog.h"
#include "options/iniBinder.h"

class QBoxLayout;
class QComboBox;
class QPushButton;

// Empties a list and fills it with the texts in order (Windows-1252 bytes, as the language tables
// hold them). The list ends at the first entry, as a freshly filled list does.
void cbo_setText(QComboBox* list, std::span<const std::string> texts);

// A list's change handler as the dialogs expect it: it runs when the program changes the shown text
// (a new position whose entry reads the same does not count), and on every pick of the player, even of
// an entry that reads like the last (without a language file every entry reads "-1"). A pick that
// changes the text runs it twice, so the handler must not mind running again.
void onListChange(QComboBox* list, std::function<void()> handler);

// The common life of an option dialog: opening fills its lists, loads its controls from the settings
// file and runs it modally; the accept button writes every control back and closes; the cancel button
// and Esc close without writing. A dialog lists its settings in `binder` and overrides a step only
// where it does more than the table says.
class OptionsDialog : public MenuDialog {
  Q_OBJECT
 public:
  using MenuDialog::MenuDialog;

  // The window as it opens (lists filled, settings loaded), without the modal run.
  void prepare();
  // prepare(), then the modal run; returns the dialog's result.
  int showOptions();

  void accept() override;
  const IniBinder& bindings() const { return binder; }

  // The usual pair of buttons, once addOkCancel has made them.
  QPushButton* BTN_accept = nullptr;
  QPushButton* BTN_cancel = nullptr;

 protected:
  // Ends `outer` with the usual row: "&Ok" (the default button, accepts) and "&Cancel" (rejects), on
  // the right.
  void addOkCancel(QBoxLayout* outer);
  // Wires a button to accept() or reject(); the dialogs' own button names differ.
  void acceptOn(class QAbstractButton* button);
  void rejectOn(class QAbstractButton* button);

  virtual void fillLists() {}
  // Default: the table's rows in one settings session (iniOpen ... iniClose).
  virtual void loadSettings();
  virtual void saveSettings();
  // After a successful save, before the dialog closes.
  virtual void afterSave() {}

  void keyPressEvent(QKeyEvent* event) override;
  // Off for a dialog that takes no Esc of its own: the key then goes where a control's would.
  bool closesOnEsc = true;

  IniBinder binder;
};
