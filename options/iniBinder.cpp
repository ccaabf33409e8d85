#include "iniBinder.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/cp1252.h"
#include "options/iniControls.h"
#include "settings/iniParse.h"
#include "shell/widgets.h"

IniBinder::IniBinder(std::vector<IniBinding> rows) : rows_(std::move(rows)), unlisted_(rows_.size()) {}

void IniBinder::add(QWidget* control, std::string section, std::string key, Stored how) {
  rows_.push_back({control, std::move(section), std::move(key), how});
  unlisted_.emplace_back();
}

namespace {

void loadCheck(QWidget* control, bool checked) {
  if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setChecked(checked);
  } else if (auto* box = qobject_cast<QAbstractButton*>(control)) {
    box->setChecked(checked);
  }
}

bool isChecked(const QWidget* control) {
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->isChecked();
  if (auto* box = qobject_cast<const QAbstractButton*>(control)) return box->isChecked();
  return false;
}

}  // namespace

void IniBinder::load() {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const IniBinding& row = rows_[i];
    unlisted_[i].reset();
    switch (row.how) {
      case Stored::text:
        iniReadEdit(row.section, row.key, qobject_cast<QLineEdit*>(row.control));
        break;
      case Stored::position: {
        auto* list = qobject_cast<QComboBox*>(row.control);
        const int stored = iniReadInteger(row.section, row.key, 0);
        iniReadCombo(row.section, row.key, list);
        if (list->currentIndex() != stored) {
          list->setCurrentIndex(-1);
          unlisted_[i] = stored;
        }
        break;
      }
      case Stored::value:
        if (auto* bar = qobject_cast<QAbstractSlider*>(row.control)) {
          iniReadTrackBar(row.section, row.key, bar);
        } else {
          iniReadNumericEdit(row.section, row.key, qobject_cast<QSpinBox*>(row.control));
        }
        break;
      case Stored::check:
        loadCheck(row.control, iniReadBool(row.section, row.key));
        break;
      case Stored::invertedCheck:
        loadCheck(row.control, !iniReadBool(row.section, row.key));
        break;
      case Stored::number:
        qobject_cast<FloatEdit*>(row.control)->setStoredValue(iniReadFloat(row.section, row.key));
        break;
    }
  }
}

void IniBinder::save() const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const IniBinding& row = rows_[i];
    switch (row.how) {
      case Stored::text:
        iniWriteString(row.section, row.key,
                       platform::toCp1252(qobject_cast<const QLineEdit*>(row.control)->text()));
        break;
      case Stored::position: {
        const int shown = qobject_cast<const QComboBox*>(row.control)->currentIndex();
        iniWriteInteger(row.section, row.key, shown < 0 && unlisted_[i] ? *unlisted_[i] : shown);
        break;
      }
      case Stored::value:
        if (auto* bar = qobject_cast<const QAbstractSlider*>(row.control)) {
          iniWriteInteger(row.section, row.key, bar->value());
        } else {
          iniWriteInteger(row.section, row.key, qobject_cast<const QSpinBox*>(row.control)->value());
        }
        break;
      case Stored::check:
        iniWriteBool(row.section, row.key, isChecked(row.control));
        break;
      case Stored::invertedCheck:
        iniWriteBool(row.section, row.key, !isChecked(row.control));
        break;
      case Stored::number:
        // A stored text that was no number stays in the file until the player types one.
        if (auto v = qobject_cast<const FloatEdit*>(row.control)->valueToStore()) {
          iniWriteFloat(row.section, row.key, *v);
        }
        break;
    }
  }
}
