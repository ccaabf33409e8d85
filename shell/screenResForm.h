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

// on: tells the system a screen saver runs, disables and hides the task bar, and makes mainWindow a
// borderless, always-on-top window that covers the screen. off: the task bar steps in reverse (signal
// off, enable, show) and the window's normal frame back. Without a task bar only the window changes.
void setFullscreenLock(QWidget* mainWindow, bool on);
