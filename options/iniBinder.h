#pragma once
#include <functional>
#include <vector>

#include "settings/settingKeys.h"

class FloatEdit;
class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

// A dialog's settings as a table: each row ties one control to a declared key and says how the value
// is stored. load() puts every row into its control in table order; save() writes them back in the
// table's saving order. Both work on the shared settings object, which the caller opens and closes.
//
// A row is made for one class of control and one type of key, so a row that binds a list to a check's
// key, or a check box as a list, does not compile; the controls are taken by reference, as they must
// exist when the table is made. Whatever a table cannot say (the key list, the player's pictures) is a
// custom row: a load and a save function, in the table's order like every other row.
//
// Values reach the controls as a player's edits would: a check set from here fires the control's
// toggled signal and a list position its currentIndexChanged, so the dialogs' handlers (group
// exclusivity, the graphics scheme; see onListChange for the "shown text changed" rule) follow a load.
class IniBinder {
 public:
  struct Row {
    std::function<void()> load;
    std::function<void()> save;
    // Rows are saved by ascending rank, rows of one rank in table order: a dialog whose file order
    // differs from its reading order gives the rows that go later a higher rank.
    int saveRank = 0;

    Row savedAtRank(int rank) &&;
  };

  // QLineEdit: the text exactly as stored, blanks and all, written back as it stands.
  static Row text(QLineEdit& edit, const settings::Key<settings::Text>& key);
  // QComboBox: the 0-based list position. A stored position the list does not have (a hand-edited
  // file) shows no entry; unless the player picks one, saving writes the stored number back rather
  // than inventing a choice.
  static Row position(QComboBox& list, const settings::Key<int>& key);
  // A bar or an integer field: the value, clamped to the control's range.
  static Row value(QAbstractSlider& bar, const settings::Key<int>& key);
  static Row value(QSpinBox& field, const settings::Key<int>& key);
  // A check box or a checkable group: a boolean, 1 or 0.
  static Row check(QAbstractButton& box, const settings::Key<bool>& key);
  static Row check(QGroupBox& group, const settings::Key<bool>& key);
  // Checked when the stored boolean is false.
  static Row invertedCheck(QAbstractButton& box, const settings::Key<bool>& key);
  static Row invertedCheck(QGroupBox& group, const settings::Key<bool>& key);
  // A floating-point number, '.' as separator. A stored text that was no number stays in the file
  // until the player types one.
  static Row number(FloatEdit& field, const settings::Key<double>& key);
  static Row custom(std::function<void()> load, std::function<void()> save);

  IniBinder() = default;
  explicit IniBinder(std::vector<Row> rows);

  void add(Row row);
  size_t size() const { return rows_.size(); }

  void load() const;
  void save() const;

 private:
  std::vector<Row> rows_;
};
