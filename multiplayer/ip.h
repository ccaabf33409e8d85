#pragma once
#include <string>
#include <string_view>

#include "kit/menuDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a host's address to join directly.
class TFRM_ip : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_ip(QWidget* parent = nullptr);

  void BTN_connectClick();
  void BTN_cancelClick();

  QLabel* LBL_ip;
  QLineEdit* EDT_ip;
  QPushButton* BTN_connect;
  QPushButton* BTN_cancel;

  bool confirmed = false;
  std::string address;
};
extern TFRM_ip* FRM_ip;

struct IpAnswer {
  bool confirmed = false;
  std::string address;
};
// The address field filled with the last address joined, then the dialog run modally. Without a
// settings file the dialog is not shown and counts as cancelled.
IpAnswer askIp();

// Four parts, each a whole number from 0 to 254: "192.168.0.1" is an address, "1.2.3.255", "1..2.3"
// and "1.2.3" are not.
bool ipISValid(std::string_view text);
