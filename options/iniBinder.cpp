/*
 * Builds pairs of load and save closures that tie a dialog's controls to settings keys, and runs
 * them as a table. The factories capture the control by reference and the key by value, so a
 * control must still exist whenever load or save runs. load walks the rows in table order, while
 * save first sorts pointers to them by saveRank.
 */
#include "iniBinder.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <memory>
#include <optional>

#include "kit/widgets.h"
#include "options/iniControls.h"
#include "platform/cp1252.h"
#include "settings/iniParse.h"

using settings::Key;

// Works on a temporary row only, so a rank can be chained to a factory call inside a table; the
// row is moved, not copied.
IniBinder::Row IniBinder::Row::savedAtRank(int rank) && {
  saveRank = rank;
  return std::move(*this);
}

IniBinder::Row IniBinder::text(QLineEdit& edit, const Key<settings::Text>& key) {
  return {[&edit, key] { iniReadEdit(key.section, key.name, &edit); },
          [&edit, key] { settings::write(key, platform::toCp1252(edit.text())); }};
}

// With three entries and a stored 7 the list shows nothing and 7 is remembered; save then writes
// 7, or 2 if the player picked position 2. Both closures share the remembered number through the
// shared_ptr, which also holds when the row is copied.
IniBinder::Row IniBinder::position(QComboBox& list, const Key<int>& key) {
  // The stored number the list could not show, from the last load.
  auto unlisted = std::make_shared<std::optional<int>>();
  return {[&list, key, unlisted] {
            // Forgets the number of an earlier load, which would otherwise be written back if the
            // list were empty at the next save.
            unlisted->reset();
            const int stored = settings::read(key);
            iniReadCombo(key.section, key.name, &list);
            if (list.currentIndex() != stored) {
              list.setCurrentIndex(-1);
              *unlisted = stored;
            }
          },
          [&list, key, unlisted] {
            const int shown = list.currentIndex();
            settings::write(key, shown < 0 && *unlisted ? **unlisted : shown);
          }};
}

// Unlike a list position, a number outside the range is not kept: with a bar from 0 to 100, a
// stored 150 loads as 100 and is saved as 100.
IniBinder::Row IniBinder::value(QAbstractSlider& bar, const Key<int>& key) {
  return {[&bar, key] { iniReadTrackBar(key.section, key.name, &bar); },
          [&bar, key] { settings::write(key, bar.value()); }};
}

IniBinder::Row IniBinder::value(QSpinBox& field, const Key<int>& key) {
  return {[&field, key] { iniReadNumericEdit(key.section, key.name, &field); },
          [&field, key] { settings::write(key, field.value()); }};
}

IniBinder::Row IniBinder::check(QAbstractButton& box, const Key<bool>& key) {
  return {[&box, key] { iniReadCheckBox(key.section, key.name, &box); },
          [&box, key] { settings::write(key, box.isChecked()); }};
}

IniBinder::Row IniBinder::check(QGroupBox& group, const Key<bool>& key) {
  return {[&group, key] { iniReadGroupBox(key.section, key.name, &group); },
          [&group, key] { settings::write(key, group.isChecked()); }};
}

// The negation stands in both directions, so loading and saving without a change leaves the stored
// boolean as it was.
IniBinder::Row IniBinder::invertedCheck(QAbstractButton& box, const Key<bool>& key) {
  return {[&box, key] { box.setChecked(!settings::read(key)); },
          [&box, key] { settings::write(key, !box.isChecked()); }};
}

IniBinder::Row IniBinder::invertedCheck(QGroupBox& group, const Key<bool>& key) {
  return {[&group, key] { group.setChecked(!settings::read(key)); },
          [&group, key] { settings::write(key, !group.isChecked()); }};
}

IniBinder::Row IniBinder::number(FloatEdit& field, const Key<double>& key) {
  return {[&field, key] { field.setStoredValue(settings::read(key)); },
          [&field, key] {
            // Without a value nothing is written, so the entry in the file stays as it is.
            if (const std::optional<double> v = field.valueToStore()) settings::write(key, *v);
          }};
}

IniBinder::Row IniBinder::custom(std::function<void()> load, std::function<void()> save) {
  return {std::move(load), std::move(save)};
}

IniBinder::IniBinder(std::vector<Row> rows) : rows_(std::move(rows)) {}

void IniBinder::add(Row row) {
  rows_.push_back(std::move(row));
}

void IniBinder::load() const {
  for (const Row& row : rows_) {
    // A custom row may leave either function empty; calling an empty std::function would throw.
    if (row.load) row.load();
  }
}

void IniBinder::save() const {
  std::vector<const Row*> order;
  for (const Row& row : rows_) order.push_back(&row);
  // The sort must be stable to keep table order within a rank: rows A, B, C with ranks 0, 1, 0 are
  // saved as A, C, B. Sorting pointers leaves rows_ in loading order.
  std::stable_sort(order.begin(), order.end(),
                   [](const Row* a, const Row* b) { return a->saveRank < b->saveRank; });
  for (const Row* row : order) {
    if (row->save) row->save();
  }
}
