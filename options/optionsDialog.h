#pragma once
#include "settings/iniBinder.h"
#include "shell/menuDialog.h"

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

 protected:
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
