#pragma once
#include <QDialog>

#include "shell/screenRes.h"

class QGroupBox;
class QLabel;
class QListWidget;

// The hidden screen-resolution window: created at start-up, never shown. It holds the display-mode
// data; its controls are kept as designed and stay empty.
class TFRM_screenRes : public QDialog {
  Q_OBJECT
 public:
  explicit TFRM_screenRes(QWidget* parent = nullptr);

  ScreenRes& data() { return data_; }

  QLabel* LBL_current;
  QGroupBox* GRP_screen;
  QListWidget* LSB_screen;

 private:
  ScreenRes data_;
};
extern TFRM_screenRes* FRM_screenRes;

// on: tells the system a screen saver runs and makes mainWindow a borderless window that covers the
// screen above all others (EWMH full screen and above), which keeps every panel under it. off: the
// signal off and the window's normal frame back. Nothing of the desktop is touched: the lock lives in
// the window's own state, so it ends with the window, however the program ends.
void setFullscreenLock(QWidget* mainWindow, bool on);

// Keeps a locked window above all others (above) or lets other windows come over it (not above), in
// place and full screen either way.
void setAboveAll(QWidget* window, bool above);
