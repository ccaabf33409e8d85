#pragma once
#include "options/optionsDialog.h"

class FloatEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

// The game's debug switches. Offered only in debug mode; it keeps no skin of its own and leaves Esc
// alone, unlike the player's option dialogs.
class TFRM_optionsDebug : public OptionsDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsDebug(QWidget* parent = nullptr);

  QComboBox* CBO_warnLevel;
  QCheckBox* CBX_stats;
  QCheckBox* CBX_allWeapons;
  FloatEdit* EDT_timeFactor;
  FloatEdit* EDT_timeSmooth;
  QCheckBox* CBX_noCollision;
  QCheckBox* CBX_showNetPlayer;
  QCheckBox* CBX_showDPlay;
  QCheckBox* CBX_showMain;
  QCheckBox* CBX_createItems;
  QCheckBox* CBX_noFog;
  QCheckBox* CBX_noBsp;
  QCheckBox* CBX_botActive;
  QCheckBox* CBX_countDown;
  QCheckBox* CBX_noHit;

 protected:
  void fillLists() override;
};
extern TFRM_optionsDebug* FRM_optionsDebug;

void showDebug();
