#include "ip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/languageTexts.h"
#include "kit/messages.h"
#include "platform/cp1252.h"
#include "settings/iniParse.h"
#include "settings/settingKeys.h"

TFRM_ip* FRM_ip = nullptr;

using platform::MsgButton;
using platform::MsgKind;

TFRM_ip::TFRM_ip(QWidget* parent) : MenuDialog("FRM_ip", "Use direct IP", QSize(260, 100), true, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  LBL_ip = new QLabel("IP:", this);
  LBL_ip->setObjectName("LBL_ip");
  EDT_ip = new QLineEdit(this);
  EDT_ip->setObjectName("EDT_ip");
  row->addWidget(LBL_ip);
  row->addWidget(EDT_ip, 1);
  outer->addLayout(row);
  auto* buttons = new QHBoxLayout;
  BTN_connect = new QPushButton("&Ok", this);
  BTN_connect->setObjectName("BTN_connect");
  BTN_connect->setDefault(true);
  BTN_cancel = new QPushButton("&Cancel", this);
  BTN_cancel->setObjectName("BTN_cancel");
  buttons->addStretch(1);
  buttons->addWidget(BTN_connect);
  buttons->addWidget(BTN_cancel);
  outer->addLayout(buttons);
  connect(BTN_connect, &QPushButton::clicked, this, &TFRM_ip::BTN_connectClick);
  connect(BTN_cancel, &QPushButton::clicked, this, &TFRM_ip::BTN_cancelClick);
  // Esc and the close button cancel as the button does.
  connect(this, &QDialog::rejected, this, [this] { confirmed = false; });
}

void TFRM_ip::BTN_connectClick() {
  const std::string text = platform::toCp1252(EDT_ip->text());
  if (!ipISValid(text)) {
    messageDlg(languageMessage(131), MsgKind::error, {MsgButton::ok}, this);
    EDT_ip->setFocus();
    return;
  }
  confirmed = true;
  address = text;
  accept();
}

void TFRM_ip::BTN_cancelClick() {
  confirmed = false;
  reject();
}

IpAnswer askIp() {
  TFRM_ip* w = FRM_ip;
  w->confirmed = false;
  w->address.clear();
  IniSession ini;
  if (!ini.opened()) return {};
  w->EDT_ip->setText("127.0.0.1");
  w->EDT_ip->setText(platform::fromCp1252(settings::read(settings::keys::client::lastIp)));
  ini.end();
  w->EDT_ip->setFocus();
  w->openModal();
  return {w->confirmed, w->address};
}

bool ipISValid(std::string_view text) {
  // The text is read with a dot in front, part by part from its end, so an empty part anywhere (two
  // dots in a row, a dot at either end) fails to convert like any other non-number.
  std::string dotted(1, '.');
  dotted += text;
  int parts = 0;
  size_t end = dotted.size();
  while (end > 0) {
    const size_t dot = dotted.rfind('.', end - 1);
    const std::string part = dotted.substr(dot + 1, end - dot - 1);
    const std::optional<int> n = settings::parseInteger(part);
    if (!n || *n < 0 || *n > 254) return false;
    ++parts;
    end = dot;
  }
  return parts == 4;
}
