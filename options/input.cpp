#include "input.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/cp1252.h"
#include "settings/errorMessages.h"
#include "settings/iniDocument.h"

TFRM_input* FRM_input = nullptr;

namespace {

// The log names of the set-up steps; the entries carry no code.
const char* logText(platform::InputStep step) {
  using platform::InputStep;
  switch (step) {
    case InputStep::input: return "DirectInput8Create";
    case InputStep::keyboardDevice: return "CreateDevice->Keyboard";
    case InputStep::keyboardFormat: return "g_lpDIDeviceKeyboard->Keyboard";
    case InputStep::keyboardCooperation: return "SetCooperativeLevel->Keyboard";
    case InputStep::joystickFormat: return "SetDataFormat->joy";
    case InputStep::joystickCooperation: return "SetCooperativeLevel->joy";
    case InputStep::joystickCapabilities: return "GetCapabilities->joy";
    case InputStep::joystickObjects: return "EnumObjects->joy";
  }
  return "";
}

QLabel* hintLine(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

TFRM_input::TFRM_input(QWidget* parent) : MenuDialog("FRM_input", "Choose a key", QSize(340, 110), true, parent) {
  // Small and borderless: nothing on it but the three lines, so every click on it is a mouse capture.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  auto* lines = new QVBoxLayout(this);
  LBL_keyPress = hintLine(this, "LBL_keyPress", "Press a key");
  LBL_cancelHint = hintLine(this, "LBL_cancelHint", "Press Esc to keep the old key.");
  LBL_mouseHint = hintLine(this, "LBL_mouseHint", "For a mouse button or the wheel, use it over this window.");
  lines->addWidget(LBL_keyPress);
  lines->addWidget(LBL_cancelHint);
  lines->addWidget(LBL_mouseHint);
  TME_keyPoll = new QTimer(this);
  TME_keyPoll->setObjectName("TME_keyPoll");
  TME_keyPoll->setInterval(50);
  connect(TME_keyPoll, &QTimer::timeout, this, &TFRM_input::TME_keyPollTimer);
}

void TFRM_input::captureKey(const std::string& caption, const std::string& currentKey, bool joystickSelected) {
  startCapture(caption, currentKey, joystickSelected);
  openModal();
}

void TFRM_input::startCapture(const std::string& caption, const std::string& currentKey, bool joystickSelected) {
  centreOnScreen();
  TME_keyPoll->start();
  LBL_keyPress->setText(platform::fromCp1252("Press Key for " + caption));
  previousKey = currentKey;
  // What the capture gives should it end some other way than through a key.
  capturedKey = currentKey;
  joystickReady_ = false;
  if (!initDirectInput()) return;
  // Without the keyboard the capture goes on, but only the mouse can end it.
  if (!initKeyboard()) return;
  if (joystickSelected && !initJoystick()) releaseKeyboard();
}

bool TFRM_input::initDirectInput() {
  if (platform::inputDevices().openInput()) return true;
  settings::errorLog(logText(platform::InputStep::input));
  return false;
}

bool TFRM_input::initKeyboard() {
  keyboardReady = false;
  if (const auto failed = platform::inputDevices().openKeyboard()) {
    settings::errorLog(logText(*failed));
    return false;
  }
  buildKeyTables();
  keyboardReady = true;
  return true;
}

void TFRM_input::buildKeyTables() {
  keyTable = makeKeyTable();
  extraKeyTable = makeExtraKeyTable();
}

bool TFRM_input::initJoystick() {
  sliderPresent = false;
  povPresent = false;
  platform::InputDevices& devices = platform::inputDevices();
  if (!devices.openJoystick()) {
    // The capture works without a joystick.
    settings::errorLog("no joy present!");
    return true;
  }
  platform::JoystickObjects objects;
  if (const auto failed = devices.setUpJoystick(objects)) {
    settings::errorLog(logText(*failed));
    return false;
  }
  sliderPresent = objects.slider;
  povPresent = objects.pov;
  joystickReady_ = true;
  return true;
}

void TFRM_input::TME_keyPollTimer() {
  platform::InputDevices& devices = platform::inputDevices();
  // One reading of the keyboard serves every entry of both tables in this tick. A keyboard that cannot
  // be read counts as nothing pressed.
  platform::KeyboardState keys{};
  if (keyboardReady && devices.readKeyboard(keys)) {
    const std::string key = pressedKeyName(keyTable, extraKeyTable, keys);
    if (!key.empty()) return capture(key);
  }
  if (!joystickReady_) return;
  platform::JoystickState joystick;
  if (!devices.readJoystick(joystick)) return;
  const std::string control = joystickControlName(joystick, sliderPresent, povPresent);
  if (!control.empty()) capture(control);
}

void TFRM_input::capture(const std::string& name) {
  capturedKey = name;
  finishCapture();
}

void TFRM_input::finishCapture() {
  if (settings::sameName(capturedKey, "esc")) capturedKey = previousKey;
  done(QDialog::Accepted);
}

void TFRM_input::done(int result) {
  TME_keyPoll->stop();
  releaseKeyboard();
  MenuDialog::done(result);
}

void TFRM_input::releaseKeyboard() {
  if (!keyboardReady) return;
  platform::inputDevices().releaseKeyboard();
  keyboardReady = false;
}

void TFRM_input::keyPressEvent(QKeyEvent* event) {
  // Keys are read from the keyboard itself; as events they must neither close the window (Esc) nor
  // press a button (Enter).
  event->accept();
}

void TFRM_input::mousePressEvent(QMouseEvent* event) {
  switch (event->button()) {
    case Qt::LeftButton: return capture("mouse_left");
    case Qt::RightButton: return capture("mouse_right");
    case Qt::MiddleButton: return capture("mouse_middle");
    default: MenuDialog::mousePressEvent(event);
  }
}

void TFRM_input::wheelEvent(QWheelEvent* event) {
  const int turn = event->angleDelta().y();
  if (turn > 0) return capture("mouse_wheelUp");
  if (turn < 0) return capture("mouse_wheelDown");
  MenuDialog::wheelEvent(event);
}

void TFRM_input::changeEvent(QEvent* event) {
  MenuDialog::changeEvent(event);
  // The player answers this window and nothing else while it is open; should another window take the
  // front, it comes back.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
    QTimer::singleShot(0, this, [this] {
      if (!isVisible() || isActiveWindow()) return;
      raise();
      activateWindow();
    });
  }
}
