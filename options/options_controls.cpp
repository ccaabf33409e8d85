/*
 * Edits the key bindings and the mouse and joystick settings. The binder ties the controls and the
 * table rows to their settings; resetKeyRows must have made the cells before loading, which reads
 * and overwrites them. A key cell carries a visible text and the raw bytes, and saving uses the
 * bytes. changeKey, reached by the button, a double click or Enter in the list, takes over a
 * captured key and clears it from the other rows. The two device groups switch each other, and
 * joystickSelected follows them for the capture.
 */
#include "options_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include "kit/languageTexts.h"
#include "options/input.h"
#include "platform/cp1252.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"

// Starts out null and has to be set before showControls is called.
TFRM_optionsControls* FRM_optionsControls = nullptr;

namespace {

// The action keys in the list's order, each with its factory key.
constexpr const auto& keyRows = settings::keys::input::actionKeys;
// Rows index keyRows directly, so a key added to or dropped from the table stops the build here
// until keyRowCount agrees.
static_assert(std::size(keyRows) == TFRM_optionsControls::keyRowCount);

// Each cell keeps the bytes it shows, so a key from a hand-edited file goes back unchanged.
constexpr int bytesRole = Qt::UserRole;

// The range starts at 1, so a sensitivity of 0 cannot be set here. A slider clamps what it is
// given: 30 becomes 25 on the mouse bar and stays 30 on the joystick's, which goes up to 35.
QSlider* senseBar(QWidget* parent, const char* name, int maximum) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(1, maximum);
  bar->setValue(10);
  return bar;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setToolTip(hint);
  return box;
}

QLabel* label(QWidget* parent, const char* name, const char* caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  return l;
}

// Qt disables the contents of a checkable group while it is unchecked, so the settings of the
// device not in use are greyed out without further code.
QGroupBox* checkableGroup(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(name);
  group->setCheckable(true);
  group->setChecked(checked);
  return group;
}

}  // namespace

TFRM_optionsControls::TFRM_optionsControls(QWidget* parent)
    : OptionsDialog("FRM_optionsControls", "Controls", QSize(620, 500), true, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  outer->addLayout(columns, 1);

  GRP_keys = new QGroupBox("Keys", this);
  GRP_keys->setObjectName("GRP_keys");
  auto* keys = new QVBoxLayout(GRP_keys);
  LSV_keys = new QTableWidget(0, 2, GRP_keys);
  LSV_keys->setObjectName("LSV_keys");
  LSV_keys->setHorizontalHeaderLabels({"Function", "Key"});
  LSV_keys->verticalHeader()->hide();
  // The player cannot drag the column border; the widths come from the code alone.
  LSV_keys->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The key column takes what the list has left, never less than its own width: a fixed one cut
  // "mouse_wheelUp" and "mouse_wheelDown" to the same text while the list stayed partly empty.
  LSV_keys->horizontalHeader()->setStretchLastSection(true);
  LSV_keys->horizontalHeader()->setSectionsClickable(false);
  LSV_keys->setColumnWidth(0, 150);
  LSV_keys->setColumnWidth(1, 100);
  LSV_keys->setMinimumWidth(150 + 100 + 2 * LSV_keys->frameWidth() +
                            LSV_keys->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  LSV_keys->setShowGrid(true);
  // Typing into a cell would change its text but not the bytes stored beside it, so keys are
  // changed through setRowKey instead.
  LSV_keys->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LSV_keys->setSelectionBehavior(QAbstractItemView::SelectRows);
  // With whole rows and a single selection, changeKey can take the first selected range as the one
  // chosen row.
  LSV_keys->setSelectionMode(QAbstractItemView::SingleSelection);
  LSV_keys->setWordWrap(false);
  // The chosen row stays marked while the player works elsewhere in the dialog.
  QPalette keep = LSV_keys->palette();
  keep.setColor(QPalette::Inactive, QPalette::Highlight, keep.color(QPalette::Active, QPalette::Highlight));
  keep.setColor(QPalette::Inactive, QPalette::HighlightedText,
                keep.color(QPalette::Active, QPalette::HighlightedText));
  LSV_keys->setPalette(keep);
  LSV_keys->setMinimumWidth(150 + 100 + 2 * LSV_keys->frameWidth() + 20);
  // Lets eventFilter see the list's key presses before the list does, which is how Enter there
  // comes to mean changing the key.
  LSV_keys->installEventFilter(this);
  BTN_change = new QPushButton("C&hange", GRP_keys);
  BTN_change->setObjectName("BTN_change");
  BTN_change->setToolTip("I don't want that key, so give me a new one");
  // Keeps the button from becoming the dialog's default when it gets the focus.
  BTN_change->setAutoDefault(false);
  keys->addWidget(LSV_keys, 1);
  keys->addWidget(BTN_change, 0, Qt::AlignLeft);
  columns->addWidget(GRP_keys, 1);

  auto* devices = new QVBoxLayout;
  columns->addLayout(devices);
  GRP_mouse = checkableGroup(this, "GRP_mouse", "Mouse", true);
  auto* mouse = new QVBoxLayout(GRP_mouse);
  LBL_mouseSense = label(GRP_mouse, "LBL_mouseSense", "Sensitivity:");
  TBR_mouseSense = senseBar(GRP_mouse, "TBR_mouseSense", 25);
  CBX_mouseSmooth = checkBox(GRP_mouse, "CBX_mouseSmooth", "Smooth", "I like it the smooth way");
  CBX_invert = checkBox(GRP_mouse, "CBX_invert", "Invert Y", "Please, invert my y-axis");
  for (QWidget* w : {static_cast<QWidget*>(LBL_mouseSense), static_cast<QWidget*>(TBR_mouseSense),
                     static_cast<QWidget*>(CBX_mouseSmooth), static_cast<QWidget*>(CBX_invert)}) {
    mouse->addWidget(w);
  }
  GRP_joy = checkableGroup(this, "GRP_joy", "Joystick", false);
  auto* joy = new QVBoxLayout(GRP_joy);
  LBL_joySense = label(GRP_joy, "LBL_joySense", "Sensitivity:");
  TBR_joySense = senseBar(GRP_joy, "TBR_joySense", 35);
  CBX_invertJoy = checkBox(GRP_joy, "CBX_invertJoy", "Invert Y", "Please, invert my y-axis");
  for (QWidget* w : {static_cast<QWidget*>(LBL_joySense), static_cast<QWidget*>(TBR_joySense),
                     static_cast<QWidget*>(CBX_invertJoy)}) {
    joy->addWidget(w);
  }
  CBX_autoSwitchWeapon = checkBox(this, "CBX_autoSwitchWeapon", "Autoswitch Weapon",
                                  "Switch the weapon automaticly by collecting an item.");
  devices->addWidget(GRP_mouse);
  devices->addWidget(GRP_joy);
  devices->addWidget(CBX_autoSwitchWeapon);
  devices->addStretch(1);

  addOkCancel(outer);

  // Connected after both groups have their first state, mouse on and joystick off. That matches
  // the initial false of joystickSelected, so no handler has to run for it.
  connect(GRP_mouse, &QGroupBox::toggled, this, &TFRM_optionsControls::GRP_mouseChecked);
  connect(GRP_joy, &QGroupBox::toggled, this, &TFRM_optionsControls::GRP_joyChecked);
  connect(BTN_change, &QPushButton::clicked, this, &TFRM_optionsControls::changeKey);
  // The lambda drops the clicked row and column, because changeKey works on the selection.
  connect(LSV_keys, &QTableWidget::cellDoubleClicked, this, [this] { changeKey(); });

  // Read in table order. The joystick's choice is written before its settings, so the rows from the
  // joystick's settings on are saved a rank later.
  namespace input = settings::keys::input;
  binder = IniBinder{{
      IniBinder::value(*TBR_mouseSense, input::mouseSense),
      IniBinder::check(*CBX_mouseSmooth, input::mouseSmooth),
      IniBinder::check(*CBX_invert, input::mouseInvertY),
      IniBinder::value(*TBR_joySense, input::joySense).savedAtRank(1),
      IniBinder::check(*CBX_invertJoy, input::joyInvertY).savedAtRank(1),
      // The mouse is the choice when the joystick is not; the groups' exclusivity sets the other one.
      IniBinder::invertedCheck(*GRP_mouse, input::joyUse),
  }};
  // The lambdas run long after this loop, so they hold their own copies of row and key. They also
  // hold this, so the binder must not be used beyond the dialog's life.
  for (int row = 0; row < keyRowCount; ++row) {
    const settings::Key<settings::Text>& key = keyRows[row];
    // A key missing from the file keeps its factory key; a key stored empty stays empty.
    binder.add(IniBinder::custom(
                   [this, row, key] {
                     // The fallback is whatever the row holds at this moment. It is the factory
                     // key only if resetKeyRows has run since the last change; otherwise an edited
                     // key would pass for the default.
                     setRowKey(row, iniReadStringDef(key.section, key.name, rowKey(row)));
                   },
                   [this, row, key] { settings::write(key, rowKey(row)); })
                   .savedAtRank(1));
  }
  // Our own key for it; the defaults' weapon_autoswitch is left alone.
  binder.add(IniBinder::check(*CBX_autoSwitchWeapon, input::weaponSwitch).savedAtRank(1));
}

// Filling also puts the factory keys back, dropping keys shown before, so stored keys have to be
// loaded after this call.
void TFRM_optionsControls::fillLists() {
  resetKeyRows();
  const auto& columns = res_windowTexts.keyListColumns;
  LSV_keys->setHorizontalHeaderLabels({platform::fromCp1252(columns[0]), platform::fromCp1252(columns[1])});
}

void TFRM_optionsControls::resetKeyRows() {
  LSV_keys->setRowCount(keyRowCount);
  for (int row = 0; row < keyRowCount; ++row) {
    for (int column = 0; column < 2; ++column) {
      // Cells are made once and reused, so a repeated call renews their contents without replacing
      // the items. They must exist before setRowKey below, which uses the key cell untested.
      if (!LSV_keys->item(row, column)) LSV_keys->setItem(row, column, new QTableWidgetItem);
    }
    const std::string& caption = res_windowTexts.keyListActions[row];
    LSV_keys->item(row, 0)->setText(platform::fromCp1252(caption));
    // The bytes are kept beside the converted text so that rowCaption can hand the original
    // caption to the key capture.
    LSV_keys->item(row, 0)->setData(bytesRole, QByteArray::fromStdString(caption));
    setRowKey(row, std::string(*keyRows[row].initial));
  }
}

// Reads the stored bytes and not the visible text, which has been through a conversion. A row
// without a cell gives an empty string, just like a row without a key.
std::string TFRM_optionsControls::rowKey(int row) const {
  const QTableWidgetItem* item = LSV_keys->item(row, 1);
  return item ? item->data(bytesRole).toByteArray().toStdString() : std::string();
}

std::string TFRM_optionsControls::rowCaption(int row) const {
  const QTableWidgetItem* item = LSV_keys->item(row, 0);
  return item ? item->data(bytesRole).toByteArray().toStdString() : std::string();
}

// Text and bytes are set together, the one for the player and the other for saving and comparing;
// changing one alone would make the list show a different key from the one saved. The cell must
// exist.
void TFRM_optionsControls::setRowKey(int row, const std::string& key) {
  QTableWidgetItem* item = LSV_keys->item(row, 1);
  item->setText(platform::fromCp1252(key));
  item->setData(bytesRole, QByteArray::fromStdString(key));
}

// Unchecking one group checks the other, so one device is always chosen. When the player unchecks
// the mouse, the guard goes up and the joystick is checked; its handler runs nested, skips its own
// switch because of the guard, and just records joystickSelected as true.
void TFRM_optionsControls::GRP_mouseChecked(bool checked) {
  if (!exclusiveGuard) {
    exclusiveGuard = true;
    GRP_joy->setChecked(!checked);
    exclusiveGuard = false;
  }
  // Outside the guarded part, so the flag is also renewed in the nested call. Both handlers read
  // GRP_joy itself, after the other group has been set.
  joystickSelected = GRP_joy->isChecked();
}

void TFRM_optionsControls::GRP_joyChecked(bool checked) {
  if (!exclusiveGuard) {
    exclusiveGuard = true;
    GRP_mouse->setChecked(!checked);
    exclusiveGuard = false;
  }
  joystickSelected = GRP_joy->isChecked();
}

// Does nothing without a selected row. The capture has to be finished when captureKey returns, as
// its result is read straight afterwards.
void TFRM_optionsControls::changeKey() {
  const QList<QTableWidgetSelectionRange> selected = LSV_keys->selectedRanges();
  if (selected.isEmpty()) return;
  const int row = selected.front().topRow();
  FRM_input->captureKey(rowCaption(row), rowKey(row), joystickSelected);
  const std::string key = FRM_input->capturedKey;
  // The chosen row is cleared too if it already had this key, so its key must be written after the
  // loop. If row 3 holds the key just captured for row 5, row 3 ends up empty and row 5 has it.
  for (int other = 0; other < keyRowCount; ++other) {
    if (settings::sameName(rowKey(other), key)) setRowKey(other, "");
  }
  setRowKey(row, key);
}

// Return and the keypad's Enter are swallowed with true, so they do not go on to the dialog and
// press its default button. Other events take the base class's way.
bool TFRM_optionsControls::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LSV_keys && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      changeKey();
      return true;
    }
  }
  return OptionsDialog::eventFilter(watched, event);
}

void showControls() {
  FRM_optionsControls->showOptions();
}
