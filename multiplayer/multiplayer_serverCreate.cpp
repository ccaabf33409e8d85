/*
 * Takes a name for a new session and passes it to the lobby, which then opens in the host role.
 * openServerCreate runs prepare first, which fills the field with the name stored in the settings,
 * and starts the modal run if that succeeded. The create handler checks the name, stores it under
 * the same key and opens the lobby with the dialog hidden.
 */
#include "multiplayer_serverCreate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/exec.h"
#include "kit/languageTexts.h"
#include "kit/menuServices.h"
#include "kit/messages.h"
#include "multiplayer/multiplayer_lobby.h"
#include "platform/cp1252.h"
#include "settings/settingKeys.h"
#include "settings/iniParse.h"

TFRM_serverCreate* FRM_serverCreate = nullptr;

using platform::MsgButton;
using platform::MsgKind;

TFRM_serverCreate::TFRM_serverCreate(QWidget* parent)
    : MenuDialog("FRM_serverCreate", "Create a new multiplayer session", QSize(340, 110), true, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  LBL_sessionName = new QLabel("Session name:", this);
  LBL_sessionName->setObjectName("LBL_sessionName");
  EDT_sessionName = new QLineEdit(this);
  EDT_sessionName->setObjectName("EDT_sessionName");
  row->addWidget(LBL_sessionName);
  row->addWidget(EDT_sessionName, 1);
  outer->addLayout(row);
  // Enter creates.
  outer->addLayout(buttonPair(this, BTN_create, "BTN_create", "&Ok", BTN_cancel, "BTN_cancel", "&Cancel"));
  connect(BTN_create, &QPushButton::clicked, this, &TFRM_serverCreate::BTN_createClick);
  connect(BTN_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFRM_serverCreate::prepare() {
  centreOnScreen();
  IniSession ini;
  if (!ini.opened()) return false;
  EDT_sessionName->setText(platform::fromCp1252(settings::read(settings::keys::server::sessionName)));
  EDT_sessionName->setFocus();
  return true;
}

void TFRM_serverCreate::BTN_createClick() {
  // Neither trimmed nor required: an empty name makes a session with an empty name.
  const std::string name = platform::toCp1252(EDT_sessionName->text());
  std::string refusal;
  // The check sees the converted bytes, the same ones that are stored and handed to the lobby. A
  // refused name leaves the dialog open with its text intact, so it can be corrected.
  if (!str_checkChars(name, refusal)) {
    messageDlg(refusal, MsgKind::information, {MsgButton::ok}, this);
    return;
  }
  if (engineIsRunning()) {
    messageDlg(languageMessage(116), MsgKind::confirmation, {MsgButton::ok}, this);
    return;
  }
  {
    // The inner block destroys this settings session before lobbyOpen is called.
    IniSession ini;
    if (!ini.opened()) {
      accept();
      return;
    }
    settings::write(settings::keys::server::sessionName, name);
  }
  hideWhileModal();
  FRM_multiplayerLobby->lobbyOpen(true, name, 1, "");
  accept();
}

void openServerCreate() {
  if (!FRM_serverCreate->prepare()) return;
  FRM_serverCreate->openModal();
}
