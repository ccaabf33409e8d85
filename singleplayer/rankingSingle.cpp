#include "rankingSingle.h"

TFRM_rankingSingle* FRM_rankingSingle = nullptr;

TFRM_rankingSingle::TFRM_rankingSingle(QWidget* parent) : MenuDialog("FRM_rankingSingle", "Ranking", QSize(480, 360), false, parent) {}
