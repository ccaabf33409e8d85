/*
 * Asks the player for a profile name in a modal dialog and makes the profile's file from it. One
 * dialog object, reached through the global pointer, serves every request, so the pointer must be
 * set before createProfileDialog() runs and prepare() wipes the previous outcome first. The create
 * button leads to createProfile(), which checks the name, writes the file and only then fills
 * createdName. That field is the result handed to the caller, and empty means that no profile was
 * made.
 */
#include "profile_new.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/messages.h"
#include "platform/cp1252.h"
#include "settings/profileStore.h"

TFRM_profileCreate* FRM_profileCreate = nullptr;

using platform::MsgButton;
using platform::MsgKind;

TFRM_profileCreate::TFRM_profileCreate(QWidget* parent)
    : MenuDialog("FRM_profileCreate", "Create a new profile", QSize(320, 130), true, parent) {
  auto* outer = new QVBoxLayout(this);
  GRB_profilename = new QGroupBox("Profile", this);
  GRB_profilename->setObjectName("GRB_profilename");
  auto* row = new QHBoxLayout(GRB_profilename);
  LBL_name = new QLabel("Name:", GRB_profilename);
  LBL_name->setObjectName("LBL_name");
  EDT_name = new QLineEdit(GRB_profilename);
  EDT_name->setObjectName("EDT_name");
  EDT_name->setToolTip("Enter your name");
  row->addWidget(LBL_name);
  row->addWidget(EDT_name, 1);
  outer->addWidget(GRB_profilename);
  // Enter creates.
  outer->addLayout(buttonPair(this, BTN_create, "BTN_create", "&Ok", BTN_cancel, "BTN_cancel", "&Cancel"));
  connect(BTN_create, &QPushButton::clicked, this, &TFRM_profileCreate::BTN_createClick);
  connect(BTN_cancel, &QPushButton::clicked, this, &TFRM_profileCreate::BTN_cancelClick);
}

void TFRM_profileCreate::prepare() {
  centreOnScreen();
  EDT_name->clear();
  createdName.clear();
  fileFailed = false;
}

void TFRM_profileCreate::showEvent(QShowEvent* event) {
  MenuDialog::showEvent(event);
  EDT_name->setFocus();
}

bool TFRM_profileCreate::createProfile() {
  // Windows-1252 holds one byte per character, so the length check counts characters: 15 pass, 16
  // are refused.
  const std::string name = platform::toCp1252(EDT_name->text());
  const std::string refusal = checkNewProfileName(name);
  if (!refusal.empty()) {
    messageDlg(refusal, MsgKind::confirmation, {MsgButton::ok}, this);
    return false;
  }
  std::string error;
  if (!writeNewProfile(name, error)) {
    fileFailed = true;
    plainMessage("Could not create profile file!\r\n" + error, MsgKind::error, this);
    return false;
  }
  createdName = name;
  return true;
}

void TFRM_profileCreate::BTN_createClick() {
  if (createProfile()) {
    accept();
  } else {
    // The dialog stays open after a refusal, with the typed text kept for correction.
    EDT_name->setFocus();
  }
}

void TFRM_profileCreate::BTN_cancelClick() {
  reject();
}

// Esc in a QDialog also ends in reject(), so clearing here covers more than the cancel button.
void TFRM_profileCreate::reject() {
  createdName.clear();
  MenuDialog::reject();
}

std::string createProfileDialog() {
  FRM_profileCreate->prepare();
  FRM_profileCreate->openModal();
  return FRM_profileCreate->createdName;
}
