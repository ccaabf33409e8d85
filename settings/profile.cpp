#include "profile.h"

TFRM_profile* FRM_profile = nullptr;

TFRM_profile::TFRM_profile(QWidget* parent) : MenuDialog("FRM_profile", "Profiles", QSize(480, 360), true, parent) {}

void showProfiles() {
  FRM_profile->openModal();
}
