#include "screenResForm.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/desktop.h"

TFRM_screenRes* FRM_screenRes = nullptr;

TFRM_screenRes::TFRM_screenRes(QWidget* parent) : QDialog(parent) {
  setObjectName("FRM_screenRes");
  setWindowTitle("Screen resolution");
  auto* layout = new QVBoxLayout(this);
  LBL_current = new QLabel(this);
  LBL_current->setObjectName("LBL_current");
  layout->addWidget(LBL_current);
  GRP_screen = new QGroupBox("Avaible resolutions", this);
  GRP_screen->setObjectName("GRP_screen");
  auto* groupLayout = new QVBoxLayout(GRP_screen);
  LSB_screen = new QListWidget(GRP_screen);
  LSB_screen->setObjectName("LSB_screen");
  groupLayout->addWidget(LSB_screen);
  layout->addWidget(GRP_screen);
}

void setFullscreenLock(QWidget* mainWindow, bool on) {
  platform::systemDesktop().setScreenSaverRunning(on);
  if (!mainWindow) return;

  // New window flags take the window down; a window that was up comes back with them.
  const bool wasVisible = mainWindow->isVisible();
  const Qt::WindowFlags lockFlags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  if (on) {
    mainWindow->setWindowFlags(mainWindow->windowFlags() | lockFlags);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      mainWindow->setGeometry(QRect(QPoint(0, 0), screen->size()));
    }
    // Full screen rather than maximised: a maximised window keeps out of the strip the window manager
    // reserves for its panels, a full-screen one is drawn over them.
    mainWindow->setWindowState((mainWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
  } else {
    mainWindow->setWindowFlags(mainWindow->windowFlags() & ~lockFlags);
    mainWindow->setWindowState(mainWindow->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
  }
  if (wasVisible) mainWindow->show();
}

void setAboveAll(QWidget* window, bool above) {
  Qt::WindowFlags flags = window->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, above);
  if (flags == window->windowFlags()) return;
  // Not setWindowFlags: that takes the window down and up again, and a window coming up is put in
  // front, over the very window it is meant to let in. The native window changes its state in place.
  window->overrideWindowFlags(flags);
  if (QWindow* native = window->windowHandle()) {
    native->setFlags(flags);
    // The window manager hears of it before anything that follows (an engine's window) appears.
    QGuiApplication::sync();
  }
}
