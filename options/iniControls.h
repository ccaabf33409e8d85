#pragma once
#include <string_view>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

// Readers that put a stored setting straight into a control. They read the shared settings object, so
// it must be open. Setting a check from here fires the control's toggled signal, as a player's click
// would, so the dialogs' handlers follow.

void iniReadEdit(std::string_view section, std::string_view key, QLineEdit* edit);  // text, not trimmed
void iniReadNumericEdit(std::string_view section, std::string_view key, QSpinBox* edit);
void iniReadCombo(std::string_view section, std::string_view key, QComboBox* list);  // 0-based position
void iniReadTrackBar(std::string_view section, std::string_view key, QAbstractSlider* bar);
void iniReadCheckBox(std::string_view section, std::string_view key, QAbstractButton* box);
void iniReadGroupBox(std::string_view section, std::string_view key, QGroupBox* group);
