/*
 * Runs the open, pick and close cycle of a list dialog and leaves the look of a choice to the
 * subclass. openOn resets confirmed and shows the opening position, later picks reach listChange,
 * and Ok or reject settles confirmed. closingPosition reads that flag together with the list, so
 * it belongs after the modal run.
 */
#include "choiceDialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/cp1252.h"

ChoiceDialog::ChoiceDialog(const char* formName, const char* designCaption, const char* listHint, QWidget* parent)
    : MenuDialog(formName, designCaption, QSize(), true, parent) {
  CBO_choose = new QComboBox(this);
  CBO_choose->setObjectName("CBO_choose");
  CBO_choose->setToolTip(listHint);
  BTN_ok = new QPushButton("&Ok", this);
  BTN_ok->setObjectName("BTN_ok");
  BTN_ok->setDefault(true);
  BTN_cancle = new QPushButton("&Cancel", this);
  BTN_cancle->setObjectName("BTN_cancle");
  BTN_cancle->setAutoDefault(false);
  // Qt reports -1 when the list loses its selection; the test keeps that from listChange.
  connect(CBO_choose, &QComboBox::currentIndexChanged, this, [this](int position) {
    if (position >= 0) listChange(position);
  });
  connect(BTN_ok, &QPushButton::clicked, this, [this] {
    confirmed = true;
    accept();
  });
  connect(BTN_cancle, &QPushButton::clicked, this, &ChoiceDialog::reject);
}

void ChoiceDialog::reject() {
  confirmed = false;
  MenuDialog::reject();
}

void ChoiceDialog::openOn(const std::array<std::string, 5>& names, int position) {
  centreOnScreen();
  confirmed = false;
  {
    // Filling and selecting is not the player's change: the current choice stays what it was.
    const QSignalBlocker quiet(CBO_choose);
    CBO_choose->clear();
    for (const std::string& name : names) CBO_choose->addItem(platform::fromCp1252(name));
    // Qt selects entry 0 once an empty list gets its first item, so "nothing selected" must be set
    // explicitly as -1.
    CBO_choose->setCurrentIndex(position >= 0 && position < CBO_choose->count() ? position : -1);
  }
  // The blocked signals left the display untouched, so it is brought up to date by hand.
  showChoice(CBO_choose->currentIndex());
}

int ChoiceDialog::closingPosition(int opening) const {
  return confirmed && CBO_choose->currentIndex() >= 0 ? CBO_choose->currentIndex() : opening;
}
