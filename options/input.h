#pragma once
#include <string>

#include "kit/menuDialog.h"
#include "options/keyNames.h"

class QLabel;
class QTimer;

// Asks the player for the key, mouse button, wheel direction or joystick control of one game action.
// Keyboard and joystick are polled every 50 ms; a mouse button or the wheel over the window ends the
// capture at once. Esc keeps the action's key as it was.
class TFRM_input : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_input(QWidget* parent = nullptr);

  // Runs the capture for the action called caption, whose key is currentKey, and returns when a key was
  // captured or the capture was cancelled; capturedKey then holds the result. joystickSelected: the
  // player uses a joystick, so it is polled as well.
  void captureKey(const std::string& caption, const std::string& currentKey, bool joystickSelected);
  // The capture as it opens (devices set up, timer running), without the modal run.
  void startCapture(const std::string& caption, const std::string& currentKey, bool joystickSelected);
  void TME_keyPollTimer();

  QLabel* LBL_keyPress;
  QLabel* LBL_cancelHint;
  QLabel* LBL_mouseHint;
  QTimer* TME_keyPoll;

  TKeyDataMaskAry keyTable;
  TKeyDataMaskAry extraKeyTable;
  std::string capturedKey;
  std::string previousKey;
  bool keyboardReady = false;
  bool sliderPresent = false;
  bool povPresent = false;

  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool initDirectInput();
  bool initKeyboard();
  bool initJoystick();
  void buildKeyTables();
  void releaseKeyboard();
  void finishCapture();
  void capture(const std::string& name);

  bool joystickReady_ = false;  // a joystick was set up for this capture
};
extern TFRM_input* FRM_input;
