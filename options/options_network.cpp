/*
 * Defines the network options dialog; its constructor only passes a name, title and size to
 * MenuDialog.
 */
#include "options_network.h"

TFRM_optionsNetwork* FRM_optionsNetwork = nullptr;

TFRM_optionsNetwork::TFRM_optionsNetwork(QWidget* parent) : MenuDialog("FRM_optionsNetwork", "Network options", QSize(480, 360), true, parent) {}
