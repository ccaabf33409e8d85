/*
 * Runs the dialog in which the player selects, creates and deletes profiles. showProfiles first
 * calls prepare, which clears the flags of the last showing and works out returnProfile, and then
 * opens the dialog, whose first show event loads the list. selectProfile does the switch for the
 * button, the double click and Esc, and sets currentProfile only when that succeeds. closeEvent
 * and reject both ask mayClose and mayLeaveWithoutProfile, so the dialog stays open until a row is
 * chosen, a profile was taken or a failure leaves none to be had.
 */
#include "profile.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "kit/languageTexts.h"
#include "kit/menuServices.h"
#include "kit/messages.h"
#include "platform/cp1252.h"
#include "platform/fileOps.h"
#include "platform/programFolder.h"
#include "settings/currentProfile.h"
#include "settings/iniDocument.h"
#include "settings/profileStore.h"
#include "settings/profile_new.h"

TFRM_profile* FRM_profile = nullptr;

using platform::MsgButton;
using platform::MsgKind;

namespace {

// Folds ASCII letters only; other Windows-1252 letters keep their case, so names that differ in
// the case of an umlaut stay different.
std::string lowerTrimmed(std::string_view s) {
  std::string t = settings::trimBlanks(s);
  for (char& c : t) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return t;
}

std::string entryName(const QTreeWidgetItem* item) {
  return platform::toCp1252(item->text(0));
}

// The list's cursor is always on the chosen entry, or nowhere. Qt puts the cursor on the first entry
// when the list gets the keyboard's focus, without choosing it; Down then cannot reach that entry (in a
// list of one nothing can be chosen by the keys at all). Here the cursor waits instead, and the first
// move chooses the first entry; every move of the keys or the mouse chooses the entry it lands on.
class ProfileList : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    // Asked before the base class runs, since that is what puts the cursor on the first entry.
    const bool hadCursor = currentIndex().isValid();
    QTreeWidget::focusInEvent(event);
    // clear() drops the cursor along with the selection; clearSelection() would leave the cursor
    // in place.
    if (!hadCursor && currentItem() && !currentItem()->isSelected()) selectionModel()->clear();
  }
};

}  // namespace

TFRM_profile::TFRM_profile(QWidget* parent) : MenuDialog("FRM_profile", "Profiles", QSize(360, 340), true, parent) {
  // No close button: the dialog is left through a selection.
  setWindowFlags(dialogFlagsWithoutIcons());
  auto* outer = new QHBoxLayout(this);
  GRB_profiles = new QGroupBox("Profiles", this);
  GRB_profiles->setObjectName("GRB_profiles");
  auto* listBox = new QVBoxLayout(GRB_profiles);
  LSV_profiles = new ProfileList(GRB_profiles);
  LSV_profiles->setObjectName("LSV_profiles");
  LSV_profiles->setColumnCount(1);
  LSV_profiles->setHeaderLabels({"Name"});
  LSV_profiles->setColumnWidth(0, 200);
  LSV_profiles->setRootIsDecorated(false);
  LSV_profiles->setSelectionMode(QAbstractItemView::SingleSelection);
  LSV_profiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  LSV_profiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With sorting off a new entry is added at the end, where BTN_createClick looks for it.
  LSV_profiles->setSortingEnabled(false);
  listBox->addWidget(LSV_profiles);
  outer->addWidget(GRB_profiles, 1);

  auto* buttons = new QVBoxLayout;
  BTN_select = new QPushButton("&Select", this);
  BTN_select->setObjectName("BTN_select");
  BTN_select->setToolTip("Select one of your profiles and let it go");
  BTN_create = new QPushButton("&Create", this);
  BTN_create->setObjectName("BTN_create");
  BTN_create->setToolTip("Create a new profile to begin your journey");
  BTN_delete = new QPushButton("&Delete", this);
  BTN_delete->setObjectName("BTN_delete");
  BTN_delete->setToolTip("Ohhh boy... suicide is criminal");
  for (QPushButton* b : {BTN_select, BTN_create, BTN_delete}) {
    // QDialog makes its buttons automatic defaults, and Enter could then press one while the list
    // has the focus.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  outer->addLayout(buttons);

  connect(BTN_select, &QPushButton::clicked, this, &TFRM_profile::BTN_selectClick);
  connect(BTN_create, &QPushButton::clicked, this, &TFRM_profile::BTN_createClick);
  connect(BTN_delete, &QPushButton::clicked, this, &TFRM_profile::BTN_deleteClick);
  connect(LSV_profiles, &QTreeWidget::itemDoubleClicked, this, [this] { LSV_profilesDblClick(); });
  connect(LSV_profiles, &QTreeWidget::itemSelectionChanged, this,
          [this] { enableAll(!LSV_profiles->selectedItems().isEmpty()); });
}

void TFRM_profile::enableAll(bool selectAndDelete) {
  BTN_select->setEnabled(selectAndDelete);
  BTN_delete->setEnabled(selectAndDelete);
  BTN_create->setEnabled(true);
}

std::string TFRM_profile::selectedName() const {
  const QList<QTreeWidgetItem*> selected = LSV_profiles->selectedItems();
  return selected.size() == 1 ? entryName(selected.front()) : std::string();
}

void TFRM_profile::addEntry(const std::string& name) {
  auto* item = new QTreeWidgetItem(LSV_profiles);
  item->setText(0, platform::fromCp1252(name));
}

void TFRM_profile::prepare(std::string_view userPanelText) {
  centreOnScreen();
  selectionDone = false;
  loaded = false;
  profileFailed = false;
  leaveRequested = false;
  std::string text(userPanelText);
  const auto prefix = text.find("user: ");
  // Six is the length of "user: ", so "user: pilot" leaves "pilot". An empty text leaves
  // returnProfile empty, and Esc then has no profile to select.
  if (prefix != std::string::npos) text.erase(prefix, 6);
  returnProfile = settings::trimBlanks(text);
  updateButtons();
  LSV_profiles->setHeaderLabels({platform::fromCp1252(res_windowTexts.profileListColumn)});
}

void TFRM_profile::showEvent(QShowEvent* event) {
  MenuDialog::showEvent(event);
  // A window can get several show events in one showing; loading again would drop the selection.
  if (loaded) return;
  loaded = true;
  loadProfileList();
  for (int i = 0; i < LSV_profiles->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = LSV_profiles->topLevelItem(i);
    if (entryName(item) == returnProfile) {
      LSV_profiles->setCurrentItem(item);
      item->setSelected(true);
      break;
    }
  }
}

void TFRM_profile::loadProfileList() {
  LSV_profiles->clear();
  for (const std::string& name : loadProfileNames()) addEntry(name);
  // Without the folder (it could not be made) no profile can be created either.
  if (!platform::isDirectory(platform::programPath("profiles"))) profileFailed = true;
}

// Sorts the list and chooses the current profile's row, matching without regard to ASCII letter
// case and outer blanks; with no match no row is chosen and only Create stays enabled.
void TFRM_profile::updateButtons() {
  if (LSV_profiles->topLevelItemCount() == 0) {
    enableAll(false);
    return;
  }
  LSV_profiles->sortItems(0, Qt::AscendingOrder);
  const std::string current = lowerTrimmed(currentProfile);
  for (int i = 0; i < LSV_profiles->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = LSV_profiles->topLevelItem(i);
    if (lowerTrimmed(entryName(item)) == current) {
      LSV_profiles->setCurrentItem(item);
      item->setSelected(true);
      enableAll(true);
      return;
    }
  }
  LSV_profiles->selectionModel()->clear();  // no entry chosen, and no cursor left on one
  enableAll(false);
}

// False has two causes: a name not in the list, compared exactly, or a failed switch. Only the
// second sets profileFailed, and after both this method leaves currentProfile as it was.
bool TFRM_profile::selectProfile(const std::string& name) {
  bool listed = false;
  for (int i = 0; i < LSV_profiles->topLevelItemCount() && !listed; ++i) {
    listed = entryName(LSV_profiles->topLevelItem(i)) == name;
  }
  if (!listed) return false;
  if (!switchSettingsToProfile(name)) {
    profileFailed = true;
    return false;
  }
  // The new profile's record is read before its name is recorded, so no profile file is refreshed.
  showProgressBackground();
  currentProfile = name;
  return true;
}

void TFRM_profile::BTN_selectClick() {
  const std::string name = selectedName();
  if (name.empty()) return;
  if (selectProfile(name)) {
    selectionDone = true;
    close();
  }
}

void TFRM_profile::LSV_profilesDblClick() {
  BTN_selectClick();
}

void TFRM_profile::BTN_createClick() {
  hideWhileModal();
  const std::string created = createProfileDialog();
  if (FRM_profileCreate->fileFailed) profileFailed = true;
  if (!created.empty()) {
    // The new profile is only chosen in the list here; switching to it waits for Select.
    addEntry(created);
    QTreeWidgetItem* item = LSV_profiles->topLevelItem(LSV_profiles->topLevelItemCount() - 1);
    LSV_profiles->setCurrentItem(item);
    item->setSelected(true);
    enableAll(true);
  }
  showAgain();
}

void TFRM_profile::BTN_deleteClick() {
  const QList<QTreeWidgetItem*> selected = LSV_profiles->selectedItems();
  if (selected.isEmpty()) return;
  QTreeWidgetItem* item = selected.front();
  const std::string name = entryName(item);
  if (messageDlg(languageMessage(119) + name, MsgKind::confirmation, {MsgButton::yes, MsgButton::no}, this) !=
      MsgButton::yes) {
    return;
  }
  // The row goes only after the file has, so a failed deletion leaves the profile in the list.
  if (!deleteProfileFile(name)) return;
  delete item;
  // This has to follow the delete, because Qt moves the cursor to a neighbour when the current row
  // is removed.
  LSV_profiles->selectionModel()->clear();  // no entry chosen, and no cursor left on one
  enableAll(false);
}

void TFRM_profile::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Esc must not go on to the base class: QDialog answers it with reject(), which closes once
      // a row is chosen, without switching to any profile.
      if (!returnProfile.empty() && selectProfile(returnProfile)) {
        // The profile taken need not be the chosen row, so the flag has to let close() through.
        selectionDone = true;
        close();
      } else if (mayLeaveWithoutProfile()) {
        reject();
      }
      return;
    case Qt::Key_Insert:
      BTN_createClick();
      return;
    case Qt::Key_Delete:
      if (!LSV_profiles->selectedItems().isEmpty()) BTN_deleteClick();
      return;
    default:
      MenuDialog::keyPressEvent(event);
  }
}

bool TFRM_profile::mayClose() const {
  // One chosen row is enough to close, even if selectProfile has not run; selectionDone tells that
  // a profile was really taken.
  return selectionDone || LSV_profiles->selectedItems().size() == 1;
}

bool TFRM_profile::mayLeaveWithoutProfile() const {
  // All three must hold, so a player who has a current profile or one to return to cannot leave
  // this way.
  return profileFailed && currentProfile.empty() && returnProfile.empty();
}

void TFRM_profile::closeEvent(QCloseEvent* event) {
  if (!mayClose() && !mayLeaveWithoutProfile()) {
    event->ignore();
    return;
  }
  MenuDialog::closeEvent(event);  // ends in reject()
}

// Checks again because reject() can also come without a close event, as from Esc. A plain close
// leaves leaveRequested false.
void TFRM_profile::reject() {
  if (mayClose()) {
    MenuDialog::reject();
  } else if (mayLeaveWithoutProfile()) {
    leaveRequested = true;
    MenuDialog::reject();
  }
}

void showProfiles(std::string_view userPanelText) {
  // FRM_profile must point to a dialog by now. prepare comes first because showEvent reads loaded
  // and returnProfile, which it sets.
  FRM_profile->prepare(userPanelText);
  FRM_profile->openModal();
}
