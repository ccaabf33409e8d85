#include "mapinfo.h"

TFRM_mapInfo* FRM_mapInfo = nullptr;

TFRM_mapInfo::TFRM_mapInfo(QWidget* parent) : MenuDialog("FRM_mapInfo", "Map Information", QSize(480, 360), true, parent) {}

void showMapInfo() {
  FRM_mapInfo->openModal();
}
