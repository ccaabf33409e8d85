/*
 * Copies single stored settings into Qt controls, leaving range limits and change signals to the
 * control's own setter.
 */
#include "iniControls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/cp1252.h"
#include "settings/iniParse.h"

// A missing entry empties the field, so text from an earlier load does not linger.
void iniReadEdit(std::string_view section, std::string_view key, QLineEdit* edit) {
  edit->setText(platform::fromCp1252(iniReadRaw(section, key).value_or("")));
}

void iniReadNumericEdit(std::string_view section, std::string_view key, QSpinBox* edit) {
  edit->setValue(iniReadInteger(section, key, 0));
}

// A position past the end deselects the list (index -1); IniBinder::position relies on this to
// notice numbers the list cannot show.
void iniReadCombo(std::string_view section, std::string_view key, QComboBox* list) {
  list->setCurrentIndex(iniReadInteger(section, key, 0));
}

void iniReadTrackBar(std::string_view section, std::string_view key, QAbstractSlider* bar) {
  bar->setValue(iniReadInteger(section, key, 0));
}

// Qt emits toggled only when the state really changes, so a handler does not run if the box
// already matched the stored value.
void iniReadCheckBox(std::string_view section, std::string_view key, QAbstractButton* box) {
  box->setChecked(iniReadBool(section, key));
}

void iniReadGroupBox(std::string_view section, std::string_view key, QGroupBox* group) {
  group->setChecked(iniReadBool(section, key));
}
