#include "profile_new.h"

TFRM_profileCreate* FRM_profileCreate = nullptr;

TFRM_profileCreate::TFRM_profileCreate(QWidget* parent) : MenuDialog("FRM_profileCreate", "Create a new profile", QSize(480, 360), true, parent) {}
