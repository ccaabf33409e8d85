/*
 * Drives the key capture window against fake input devices and checks which control name it ends
 * with. A test either runs a whole capture through capture(), which waits for the window to close,
 * or calls startCapture and then makes the poll ticks itself with TME_keyPollTimer. Keys and
 * joystick buttons are found by those polls, while mouse buttons and the wheel arrive as window
 * events. Either way the result is left in capturedKey, and set-up failures are read back from the
 * log in the settings folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "options/input.h"
#include "platform/inputDevices.h"
#include "fakeInputDevices.h"
#include "testSupport.h"

namespace {

using platform::InputStep;

class KeyCapture : public SettingsFolderTest {
 protected:
  // Runs a whole capture; a capture that never ends fails the test instead of hanging it.
  std::string capture(const std::string& currentKey, bool joystickSelected = false) {
    bool stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      stuck = true;
      window.done(0);
    });
    guard.start(5000);
    // This call returns when the window closes, so the guard has to be running before it. On a
    // timeout the guard closes the window with done(0), which lets the call return.
    window.captureKey("Accelerate", currentKey, joystickSelected);
    EXPECT_FALSE(stuck) << "the capture did not end";
    return window.capturedKey;
  }

  // The order of these members matters: installed refers to devices, and the window is destroyed
  // first, while the fake devices are still in place.
  platform::FakeInputDevices devices;
  platform::ScopedInputDevices installed{devices};
  TFRM_input window;
};

TEST_F(KeyCapture, AKeyHeldWhenTheWindowOpensIsCapturedAtTheFirstTick) {
  devices.press(28);  // Enter, which opened the capture from the list
  EXPECT_EQ(capture("w"), "enter");
  EXPECT_EQ(window.LBL_keyPress->text(), "Press Key for Accelerate");
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.TME_keyPoll->isActive());
  // The keyboard is let go when the window closes.
  EXPECT_EQ(devices.calls(), (std::vector<std::string>{"openInput", "openKeyboard", "releaseKeyboard"}));
  EXPECT_FALSE(devices.keyboardOpen());
  EXPECT_EQ(folder.log(), "");
}

TEST_F(KeyCapture, EscGivesBackThePreviousKey) {
  devices.press(1);
  // Esc stays held for both captures. Each one hands back the current key it was given, even when
  // that is empty, and never the name "esc".
  EXPECT_EQ(capture("mouse_left"), "mouse_left");
  EXPECT_EQ(capture(""), "");
}

TEST_F(KeyCapture, KeyboardBeforeJoystickAndTheJoystickOnlyWhenSelected) {
  platform::JoystickState pressed;
  pressed.buttons[0] = platform::keyDown;
  devices.joystick = pressed;
  devices.press(30);  // a
  EXPECT_EQ(capture("w", true), "a");
  // Letting go of the keys leaves the joystick's button 0 down, so the next capture finds it.
  // Names count from 1, which makes button 0 "joy_1".
  devices.releaseAll();
  EXPECT_EQ(capture("w", true), "joy_1");

  // Without the joystick selected the joystick is neither set up nor read: only the mouse ends this.
  window.startCapture("Shoot", "w", false);
  window.TME_keyPollTimer();
  EXPECT_TRUE(window.TME_keyPoll->isActive());
  // The two captures above opened the joystick once each. The count staying at 2 shows that the
  // third did not open it, although its button is still down.
  EXPECT_EQ(std::count(devices.calls().begin(), devices.calls().end(), "openJoystick"), 2);
  QTest::mousePress(&window, Qt::LeftButton);
  EXPECT_EQ(window.capturedKey, "mouse_left");
}

TEST_F(KeyCapture, MouseButtonsAndTheWheelEndTheCaptureAtOnce) {
  struct Case {
    std::function<void(QWidget*)> act;
    const char* name;
  } cases[] = {
      {[](QWidget* w) { QTest::mousePress(w, Qt::LeftButton); }, "mouse_left"},
      {[](QWidget* w) { QTest::mousePress(w, Qt::RightButton); }, "mouse_right"},
      {[](QWidget* w) { QTest::mousePress(w, Qt::MiddleButton); }, "mouse_middle"},
      {[](QWidget* w) {
         // The vertical angle of 120 is one wheel notch, positive for up and negative for down.
         QWheelEvent up(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(w, &up);
       }, "mouse_wheelUp"},
      {[](QWidget* w) {
         QWheelEvent down(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(w, &down);
       }, "mouse_wheelDown"},
  };
  for (const Case& c : cases) {
    window.startCapture("Shoot", "w", false);
    window.show();
    c.act(&window);
    EXPECT_EQ(window.capturedKey, c.name);
    EXPECT_FALSE(window.isVisible()) << c.name;
    EXPECT_FALSE(window.TME_keyPoll->isActive()) << c.name;
  }
}

TEST_F(KeyCapture, KeyEventsNeitherCancelNorCapture) {
  // Esc and Enter as window events would close the dialog before the keyboard is read.
  window.startCapture("Shoot", "w", false);
  window.show();
  QTest::keyClick(&window, Qt::Key_Escape);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());
  // startCapture does not wait, and nothing has ended this capture, so the test closes the window
  // itself.
  window.done(0);
}

TEST_F(KeyCapture, AFailedSetUpStepIsLoggedAndLeavesOnlyWhatStillWorks) {
  struct Case {
    InputStep step;
    const char* log;
  } cases[] = {
      {InputStep::input, "DirectInput8Create"},
      {InputStep::keyboardDevice, "CreateDevice->Keyboard"},
      {InputStep::keyboardFormat, "g_lpDIDeviceKeyboard->Keyboard"},
      {InputStep::keyboardCooperation, "SetCooperativeLevel->Keyboard"},
      {InputStep::joystickFormat, "SetDataFormat->joy"},
      {InputStep::joystickCooperation, "SetCooperativeLevel->joy"},
      {InputStep::joystickCapabilities, "GetCapabilities->joy"},
      {InputStep::joystickObjects, "EnumObjects->joy"},
  };
  devices.joystick = platform::JoystickState{};
  // Button 3 would give "joy_4" if the joystick were still polled after the failure.
  devices.joystick->buttons[3] = platform::keyDown;
  for (const Case& c : cases) {
    // Emptying the log first means the message found below was written by this case and not by an
    // earlier one.
    folder.write("menuError.log", "");
    devices.failAt = c.step;
    devices.press(1);  // Esc is held, and so is a button: neither may end the capture now
    window.startCapture("Shoot", "w", true);
    window.TME_keyPollTimer();
    EXPECT_TRUE(window.TME_keyPoll->isActive()) << c.log;
    // A failure in a joystick step gives up the keyboard too, so the same two results are expected
    // for all eight steps.
    EXPECT_FALSE(window.keyboardReady) << c.log;
    EXPECT_FALSE(devices.keyboardOpen()) << c.log;
    EXPECT_NE(folder.log().find(std::string("\r\n") + c.log), std::string::npos) << folder.log();
    // The mouse still works.
    window.show();
    QTest::mousePress(&window, Qt::RightButton);
    EXPECT_EQ(window.capturedKey, "mouse_right") << c.log;
  }
}

TEST_F(KeyCapture, WithoutAJoystickTheKeyboardStillWorks) {
  devices.press(16);  // q
  // The joystick is selected but the fake has none. That is logged, and unlike the failures above
  // it leaves the keyboard in use.
  EXPECT_EQ(capture("w", true), "q");
  EXPECT_NE(folder.log().find("no joy present!"), std::string::npos);
}

TEST_F(KeyCapture, AKeyboardThatCannotBeReadCountsAsNothingPressed) {
  devices.press(16);
  devices.loseKeyboard = true;
  window.startCapture("Shoot", "w", false);
  // The failed read hides the held q and the timer runs on. Once reading works again, the next
  // tick captures q without a new startCapture.
  window.TME_keyPollTimer();
  EXPECT_TRUE(window.TME_keyPoll->isActive());
  devices.loseKeyboard = false;
  window.TME_keyPollTimer();
  EXPECT_EQ(window.capturedKey, "q");
  EXPECT_FALSE(window.TME_keyPoll->isActive());
}

}  // namespace
