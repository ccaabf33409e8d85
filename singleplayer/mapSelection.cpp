#include "mapSelection.h"

TFRM_mapSelection* FRM_mapSelection = nullptr;

TFRM_mapSelection::TFRM_mapSelection(QWidget* parent) : MenuDialog("FRM_mapSelection", "Map selection", QSize(480, 360), true, parent) {}
