/*
 * Defines the HUD options dialog, whose constructor hands a fixed name, title and size to
 * MenuDialog.
 */
#include "options_hud.h"

TFRM_optionsHud* FRM_optionsHud = nullptr;

TFRM_optionsHud::TFRM_optionsHud(QWidget* parent) : MenuDialog("FRM_optionsHud", "HUD options", QSize(480, 360), true, parent) {}
