#pragma once
#include <string>

#include "options/optionsDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTableWidget;

// The key of each of the 22 game actions, and the mouse or the joystick with their sensitivity and
// inversion. New keys come from the key capture, whose names are stored as they are.
class TFRM_optionsControls : public OptionsDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsControls(QWidget* parent = nullptr);

  static constexpr int keyRowCount = 22;

  // Every row with its caption and its factory key, exactly 22 of them.
  void resetKeyRows();
  // Replaces the selected row's key by a captured one; any other row with that key loses it.
  void changeKey();
  // The key a row holds now.
  std::string rowKey(int row) const;

  // Always the check of GRP_joy; the key capture polls the joystick when it is set.
  bool joystickSelected = false;

  QGroupBox* GRP_keys;
  QTableWidget* LSV_keys;
  QPushButton* BTN_change;
  QGroupBox* GRP_mouse;
  QLabel* LBL_mouseSense;
  QSlider* TBR_mouseSense;
  QCheckBox* CBX_mouseSmooth;
  QCheckBox* CBX_invert;
  QGroupBox* GRP_joy;
  QLabel* LBL_joySense;
  QSlider* TBR_joySense;
  QCheckBox* CBX_invertJoy;
  QCheckBox* CBX_autoSwitchWeapon;

 protected:
  void fillLists() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void GRP_mouseChecked(bool checked);
  void GRP_joyChecked(bool checked);
  void setRowKey(int row, const std::string& key);
  std::string rowCaption(int row) const;

  bool exclusiveGuard = false;
};
extern TFRM_optionsControls* FRM_optionsControls;

void showControls();
