/*
 * Tests the controls dialog, its list of 22 actions with their keys and the choice between mouse
 * and joystick. A test writes the settings file, calls prepare to load it, changes something and
 * then accepts or cancels. Changing a key opens the real capture window, reached through the
 * global FRM_input, which polls fake devices, so a test holds a scan code down before it starts
 * the change. The key that comes back goes into the selected row and is taken away from other rows
 * that had it. Nothing reaches the file until the dialog is accepted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "options/input.h"
#include "options/options_controls.h"
#include "platform/inputDevices.h"
#include "settings/iniParse.h"
#include "shell/gameResoruces.h"
#include "fakeInputDevices.h"
#include "controlKeys.h"
#include "testSupport.h"

namespace {

// The keys come in the order of controlKeyRows, which is also the row order of the list, so
// comparing with shownKeys() checks row by row.
std::vector<std::string> factoryKeys() {
  std::vector<std::string> keys;
  for (const ControlKeyRow& row : controlKeyRows) keys.push_back(row.factoryKey);
  return keys;
}

class ControlsOptions : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    FRM_input = &input;
    // The texts must be in place before prepare fills the list from them. Numbered names let a
    // test tell which row it sees, both in the list and in the capture prompt.
    for (int i = 0; i < 22; ++i) res_windowTexts.keyListActions[i] = "Action " + std::to_string(i);
    res_windowTexts.keyListColumns = {"Function", "Key"};
  }
  // The capture window pointer and the texts are globals that outlive the fixture, so both are
  // reset for the next test.
  void TearDown() override {
    FRM_input = nullptr;
    res_windowTexts = {};
    SettingsFolderTest::TearDown();
  }

  std::vector<std::string> shownKeys() const {
    std::vector<std::string> keys;
    for (int row = 0; row < 22; ++row) keys.push_back(dialog.rowKey(row));
    return keys;
  }

  void select(int row) { dialog.LSV_keys->selectRow(row); }

  // The player holds a key (by scan code; 0 for none) while `open` starts a capture; the capture ends at
  // its first tick. A capture that never ends fails the test instead of hanging it.
  void captureHolding(int scanCode, const std::function<void()>& open) {
    // The key has to be down before open() runs, because open() does not return until the capture
    // is over.
    if (scanCode) devices.press(scanCode);
    bool stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      stuck = true;
      input.done(0);
    });
    guard.start(5000);
    open();
    EXPECT_FALSE(stuck) << "the capture did not end";
    // A key still held would end the next capture in the same test at its first tick.
    devices.releaseAll();
  }

  // The devices come first because installed refers to them, and the two windows come last so that
  // they are destroyed while the fake devices are still installed.
  platform::FakeInputDevices devices;
  platform::ScopedInputDevices installed{devices};
  TFRM_input input;
  TFRM_optionsControls dialog;
};

// Every key name shows whole, the longest of the factory keys among them, and the list has no empty
// strip beside its columns.
TEST_F(ControlsOptions, TheKeyColumnShowsTheLongestKeyNamesWhole) {
  ASSERT_TRUE(writeDefaultSettings(folder.path("varnix.ini")));
  dialog.prepare();
  dialog.show();
  // Pending layout and resize events are handled first, so that the column widths read below are
  // the ones on screen.
  QApplication::processEvents();
  const QFontMetrics metrics(dialog.LSV_keys->font());
  for (int row = 0; row < dialog.LSV_keys->rowCount(); ++row) {
    const QString key = dialog.LSV_keys->item(row, 1)->text();
    // The cell's text margins on either side.
    EXPECT_LE(metrics.horizontalAdvance(key) + 8, dialog.LSV_keys->columnWidth(1)) << key.toStdString();
  }
  EXPECT_EQ(dialog.LSV_keys->columnWidth(0) + dialog.LSV_keys->columnWidth(1),
            dialog.LSV_keys->viewport()->width());
  dialog.hide();
}

TEST_F(ControlsOptions, OpeningShowsTheActionsAndTheStoredKeys) {
  ASSERT_TRUE(writeDefaultSettings(folder.path("varnix.ini")));
  dialog.prepare();
  ASSERT_EQ(dialog.LSV_keys->rowCount(), 22);
  EXPECT_EQ(dialog.LSV_keys->item(0, 0)->text(), "Action 0");
  EXPECT_EQ(dialog.LSV_keys->item(21, 0)->text(), "Action 21");
  EXPECT_EQ(dialog.LSV_keys->horizontalHeaderItem(1)->text(), "Key");
  EXPECT_EQ(dialog.LSV_keys->columnWidth(0), 150);
  EXPECT_GE(dialog.LSV_keys->columnWidth(1), 100);
  EXPECT_EQ(shownKeys(), factoryKeys());
  EXPECT_EQ(dialog.TBR_mouseSense->value(), 15);
  EXPECT_EQ(dialog.TBR_joySense->value(), 6);
  EXPECT_TRUE(dialog.CBX_invertJoy->isChecked());
  EXPECT_TRUE(dialog.GRP_mouse->isChecked());
  EXPECT_FALSE(dialog.joystickSelected);
}

TEST_F(ControlsOptions, AKeyTakenByAnotherActionMovesAndCancelForgetsIt) {
  // A hand-edited file may spell a key in capitals; it is the same key.
  folder.write("varnix.ini", "[input]\r\nkey_accel=W\r\nkey_break=s\r\n");
  const std::string before = folder.read("varnix.ini");
  dialog.prepare();
  // Row 1 is key_break and row 0 is key_accel. Capturing w for row 1 empties row 0 although that
  // row holds "W", since keys are compared without regard to case.
  select(1);
  captureHolding(17, [&] { dialog.BTN_change->click(); });  // w
  EXPECT_EQ(dialog.rowKey(1), "w");
  EXPECT_EQ(dialog.rowKey(0), "");
  EXPECT_EQ(input.LBL_keyPress->text(), "Press Key for Action 1");

  dialog.BTN_cancel->click();
  EXPECT_EQ(folder.read("varnix.ini"), before);
  // prepare reads the file again, which brings back both old keys, with "W" still in capitals as
  // it was written.
  dialog.prepare();
  EXPECT_EQ(dialog.rowKey(0), "W");
  EXPECT_EQ(dialog.rowKey(1), "s");

  // The same change is made again and accepted this time, so the file now gets an empty key_accel
  // and w for key_break.
  select(1);
  captureHolding(17, [&] { dialog.BTN_change->click(); });
  dialog.BTN_accept->click();
  EXPECT_EQ(stored("input", "key_accel"), "");
  EXPECT_EQ(stored("input", "key_break"), "w");
}

TEST_F(ControlsOptions, EnterAndDoubleClickInTheListChangeTheKeyTooButOnlyOfASelectedRow) {
  folder.write("varnix.ini", "[input]\r\n");
  dialog.prepare();
  dialog.show();
  // Nothing selected: no capture starts.
  dialog.LSV_keys->clearSelection();
  dialog.BTN_change->click();
  // An empty call list proves that no capture began, since starting one opens the input devices.
  EXPECT_EQ(devices.calls().size(), 0u);

  select(20);
  captureHolding(2, [&] { QTest::keyClick(dialog.LSV_keys, Qt::Key_Return); });  // 1
  EXPECT_EQ(dialog.rowKey(20), "1");
  // The file names no keys, so the rows began with the factory ones. Row 13 must be empty now that
  // row 20 has taken 1.
  EXPECT_EQ(dialog.rowKey(13), "");
  EXPECT_TRUE(dialog.isVisible());  // Enter went to the list, not to the Ok button

  select(5);
  // The cell has to be scrolled into view first, because the clicks go to a position inside the
  // viewport.
  dialog.LSV_keys->scrollToItem(dialog.LSV_keys->item(5, 1));
  const QRect cell = dialog.LSV_keys->visualItemRect(dialog.LSV_keys->item(5, 1));
  captureHolding(59, [&] {
    // A double click as the view sees one: a click, then the second press that makes it double.
    QTest::mouseClick(dialog.LSV_keys->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(dialog.LSV_keys->viewport(), Qt::LeftButton, {}, cell.center());
  });
  EXPECT_EQ(dialog.rowKey(5), "f1");
  dialog.reject();
}

TEST_F(ControlsOptions, EscOnASharedKeyKeepsItHereAndEmptiesTheOthers) {
  folder.write("varnix.ini", "[input]\r\nkey_accel=c\r\nkey_chat=c\r\nkey_score=C\r\n");
  dialog.prepare();
  select(12);
  // Esc hands back the row's own key, c, and the dialog treats it like a newly chosen one. Rows 0
  // and 20 therefore lose it, the latter in spite of its capital C.
  captureHolding(1, [&] { dialog.BTN_change->click(); });  // Esc
  EXPECT_EQ(dialog.rowKey(12), "c");
  EXPECT_EQ(dialog.rowKey(0), "");
  EXPECT_EQ(dialog.rowKey(20), "");
}

TEST_F(ControlsOptions, MissingKeysShowAndSaveTheFactoryKeysAndEmptyOnesStayEmpty) {
  folder.write("varnix.ini", "[input]\r\nmouse_sense=10\r\n");
  dialog.prepare();
  EXPECT_EQ(shownKeys(), factoryKeys());
  dialog.BTN_accept->click();
  for (const ControlKeyRow& row : controlKeyRows) {
    EXPECT_EQ(stored("input", row.setting), row.factoryKey) << row.setting;
  }

  // An entry that is present but empty means no key, while an absent one means the factory key:
  // key_shoot stays empty and key_accel shows w. Blanks around a value are dropped, so key_chat is
  // shown and saved as "t".
  folder.write("varnix.ini", "[input]\r\nkey_shoot=\r\nkey_chat=  t  \r\nkey_exit=joy_3\r\n");
  dialog.prepare();
  EXPECT_EQ(dialog.rowKey(9), "");
  EXPECT_EQ(dialog.rowKey(12), "t");
  EXPECT_EQ(dialog.rowKey(21), "joy_3");
  EXPECT_EQ(dialog.rowKey(0), "w");
  dialog.BTN_accept->click();
  EXPECT_EQ(stored("input", "key_shoot"), "");
  EXPECT_EQ(stored("input", "key_chat"), "t");
}

TEST_F(ControlsOptions, MouseAndJoystickExcludeEachOther) {
  folder.write("varnix.ini", "[input]\r\njoy_use=1\r\n");
  dialog.prepare();
  EXPECT_TRUE(dialog.GRP_joy->isChecked());
  EXPECT_FALSE(dialog.GRP_mouse->isChecked());
  EXPECT_TRUE(dialog.joystickSelected);
  EXPECT_FALSE(dialog.TBR_mouseSense->isEnabled());
  EXPECT_TRUE(dialog.TBR_joySense->isEnabled());

  // The steps build on each other, starting from the joystick. Unchecking one group selects the
  // other, so one of the two is in use after each step.
  struct Step {
    QGroupBox* group;
    bool check;
    bool joystick;
  } steps[] = {
      {dialog.GRP_mouse, true, false}, {dialog.GRP_joy, true, true},  {dialog.GRP_joy, false, false},
      {dialog.GRP_mouse, false, true}, {dialog.GRP_mouse, true, false},
  };
  for (const Step& s : steps) {
    s.group->setChecked(s.check);
    EXPECT_EQ(dialog.GRP_joy->isChecked(), s.joystick);
    EXPECT_EQ(dialog.GRP_mouse->isChecked(), !s.joystick);
    EXPECT_EQ(dialog.joystickSelected, s.joystick);
    EXPECT_EQ(dialog.CBX_mouseSmooth->isEnabled(), !s.joystick);
    EXPECT_EQ(dialog.CBX_invertJoy->isEnabled(), s.joystick);
  }
  dialog.BTN_accept->click();
  // The last step chose the mouse, so accepting must replace the joy_use=1 the file started with.
  EXPECT_EQ(stored("input", "joy_use"), "0");
}

TEST_F(ControlsOptions, TheCaptureReadsTheJoystickOnlyWhenItIsSelected) {
  platform::JoystickState pressed;
  pressed.buttons[4] = platform::keyDown;
  devices.joystick = pressed;
  folder.write("varnix.ini", "[input]\r\njoy_use=1\r\n");
  dialog.prepare();
  select(9);
  // No key is held here, so the capture can end on the joystick's button 4 alone, which is named
  // "joy_5".
  captureHolding(0, [&] { dialog.BTN_change->click(); });
  EXPECT_EQ(dialog.rowKey(9), "joy_5");

  // Choosing the mouse takes effect for the next capture at once, without accepting the dialog
  // first.
  dialog.GRP_mouse->setChecked(true);
  select(8);
  captureHolding(18, [&] { dialog.BTN_change->click(); });  // e: the joystick's button is not seen
  EXPECT_EQ(dialog.rowKey(8), "e");
  // Row 4 must have given up e to row 8.
  EXPECT_EQ(dialog.rowKey(4), "");
}

}  // namespace
