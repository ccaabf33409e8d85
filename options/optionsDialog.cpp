/*
 * Carries an option dialog from opening to saving and supplies the list helpers that such dialogs
 * use. prepare fills the lists and then loads the settings through binder, and accept saves
 * through the same table before it closes. Loading and saving each hold an IniSession of their
 * own, so the settings are not kept open while the player edits.
 */
#include "optionsDialog.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <memory>

#include "platform/cp1252.h"
#include "settings/iniParse.h"

void cbo_setText(QComboBox* list, std::span<const std::string> texts) {
  list->clear();
  for (const std::string& text : texts) list->addItem(platform::fromCp1252(text));
}

// The text shown at connection time counts as handled, so connecting does not run the handler. If
// two neighbouring entries both read "-1", a move between them by the program runs nothing, while
// the same move by the player runs the handler once, through activated.
void onListChange(QComboBox* list, std::function<void()> handler) {
  // Qt reports a new text for every new position, alike or not; the text last handled tells them apart.
  auto handled = std::make_shared<QString>(list->currentText());
  QObject::connect(list, &QComboBox::currentTextChanged, list, [list, handled, handler] {
    if (list->currentText() == *handled) return;
    *handled = list->currentText();
    handler();
  });
  QObject::connect(list, &QComboBox::activated, list, [list, handled, handler] {
    *handled = list->currentText();
    handler();
  });
}

void OptionsDialog::prepare() {
  centreOnScreen();
  // The lists must have their entries before loading, as a stored position can only be selected if
  // it exists.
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
  // By default the session of saveSettings has ended by now, so afterSave does not run inside it.
  afterSave();
  MenuDialog::accept();
}

void OptionsDialog::addOkCancel(QBoxLayout* outer) {
  outer->addLayout(buttonPair(this, BTN_accept, "BTN_accept", "&Ok", BTN_cancel, "BTN_cancel", "&Cancel"));
  // The button pointers are null until the row above has been made, so the wiring has to come
  // second.
  acceptOn(BTN_accept);
  rejectOn(BTN_cancel);
}

void OptionsDialog::acceptOn(QAbstractButton* button) {
  connect(button, &QAbstractButton::clicked, this, &OptionsDialog::accept);
}

void OptionsDialog::rejectOn(QAbstractButton* button) {
  connect(button, &QAbstractButton::clicked, this, &OptionsDialog::reject);
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
  // Returns before the base class sees the key, since QDialog answers Esc with reject().
  if (event->key() == Qt::Key_Escape && !closesOnEsc) {
    event->ignore();
    return;
  }
  MenuDialog::keyPressEvent(event);
}
