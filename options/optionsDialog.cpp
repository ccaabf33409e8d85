#include "optionsDialog.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "settings/iniParse.h"

void OptionsDialog::prepare() {
  centreOnScreen();
  fillLists();
  loadSettings();
}

int OptionsDialog::showOptions() {
  prepare();
  return openModal();
}

void OptionsDialog::loadSettings() {
  IniSession settings;
  if (settings.opened()) binder.load();
}

void OptionsDialog::saveSettings() {
  IniSession settings;
  if (settings.opened()) binder.save();
}

void OptionsDialog::accept() {
  saveSettings();
  afterSave();
  MenuDialog::accept();
}

void OptionsDialog::acceptOn(QAbstractButton* button) {
  connect(button, &QAbstractButton::clicked, this, &OptionsDialog::accept);
}

void OptionsDialog::rejectOn(QAbstractButton* button) {
  connect(button, &QAbstractButton::clicked, this, &OptionsDialog::reject);
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !closesOnEsc) {
    event->ignore();
    return;
  }
  MenuDialog::keyPressEvent(event);
}
