#pragma once
#include "options/optionsDialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// The engine's graphics settings, with a scheme list that sets all of them at once to a preset. The
// scheme itself is never stored: after every load it shows "User defined".
class TFRM_optionsGraphics : public OptionsDialog {
  Q_OBJECT
 public:
  explicit TFRM_optionsGraphics(QWidget* parent = nullptr);

  QComboBox* CBO_gfxSheme;
  QComboBox* CBO_res;
  QComboBox* CBO_depth;
  QCheckBox* CBX_wnd;
  QComboBox* CBO_viewDist;
  QComboBox* CBO_partilceDetail;
  QComboBox* CBO_objectDetail;
  QComboBox* CBO_mipmapping;
  QCheckBox* CBX_noFlares;
  QCheckBox* CBX_shader;
  QCheckBox* CBX_highresItems;
  QCheckBox* CBX_waterReflections;
  QCheckBox* CBX_tripple;

  void CBO_gfxShemeChange();
  void setCustomScheme();

 protected:
  void fillLists() override;

 private:
  // Set while a preset is being applied, so the controls it sets do not send the scheme back to
  // "User defined".
  bool applyingScheme = false;
};
extern TFRM_optionsGraphics* FRM_optionsGraphics;

void showGraphics();
