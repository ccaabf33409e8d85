#pragma once
#include <optional>
#include <string>
#include <vector>

class QWidget;

// A dialog's settings as a table: each row ties one control to a section and key and says how the
// value is stored. load() puts every row into its control in table order, save() writes every row back
// in the same order; both work on the shared settings object, which the caller opens and closes.
//
// Values reach the controls as a player's edits would: a check set from here fires the control's
// toggled signal and a list position its currentIndexChanged, so the dialogs' handlers (group
// exclusivity, the graphics scheme; see onListChange for the "shown text changed" rule) follow a load.

enum class Stored {
  text,           // QLineEdit: the text exactly as stored, written back as it stands
  position,       // QComboBox: the 0-based list position
  value,          // QAbstractSlider or QAbstractSpinBox (integer): the value, clamped to the control's range
  check,          // QAbstractButton, or a checkable QGroupBox: a boolean, 1 or 0
  invertedCheck,  // QAbstractButton: checked when the stored boolean is false
  number,         // FloatEdit: a floating-point number, '.' as separator
};

struct IniBinding {
  QWidget* control = nullptr;
  std::string section;
  std::string key;
  Stored how = Stored::text;
};

class IniBinder {
 public:
  IniBinder() = default;
  explicit IniBinder(std::vector<IniBinding> rows);

  void add(QWidget* control, std::string section, std::string key, Stored how);
  const std::vector<IniBinding>& rows() const { return rows_; }

  void load();
  void save() const;

 private:
  std::vector<IniBinding> rows_;
  // A stored list position that the list does not have (a hand-edited file) shows no entry; unless the
  // player picks one, saving writes the stored number back rather than inventing a choice.
  std::vector<std::optional<int>> unlisted_;
};
