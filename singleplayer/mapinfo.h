#pragma once
#include "shell/menuDialog.h"

// Describes the single-player maps.
class TFRM_mapInfo : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_mapInfo(QWidget* parent = nullptr);
};
extern TFRM_mapInfo* FRM_mapInfo;

void showMapInfo();
