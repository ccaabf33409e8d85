#include "ip.h"

TFRM_ip* FRM_ip = nullptr;

TFRM_ip::TFRM_ip(QWidget* parent) : MenuDialog("FRM_ip", "Use direct IP", QSize(480, 360), true, parent) {}
