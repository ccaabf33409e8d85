#include "screenResForm.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "kit/menuDialog.h"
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

namespace {

// Some window managers (xfwm4) keep a full-screen window over the panels only while the window itself
// has the focus: when one of its own dialogs takes it, the window drops back to the layer it had before
// it went full screen, and the panels come over the menu. They also take the above state only from a
// window that is not full screen. So a window goes above first and full screen after, and it is raised
// so that it leads its layer; on every other window manager this ends in the same state as asking for
// both at once.
void goFullScreenAbove(QWidget* window) {
  QWindow* native = window->windowHandle();
  if (!native) return;
  const Qt::WindowStates state = (window->windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen;
  if (native->windowStates() & Qt::WindowFullScreen) {
    // Already full screen: out and back in, on the native window alone, so that the widget keeps its
    // own record of its state and its normal geometry.
    native->setWindowStates(state & ~Qt::WindowFullScreen);
    native->setFlags(window->windowFlags());
    native->setWindowStates(state);
  } else {
    native->setFlags(window->windowFlags());
    window->setWindowState(state);
  }
  window->raise();
  QGuiApplication::sync();
}

// Weston puts a window that goes full screen over every other, the dialogs it owns included, until a
// window is mapped anew: a dialog that was up when the menu first went full screen (the first start's
// profile dialog) would keep the keyboard unseen. Such a dialog is shown anew once the window manager
// has taken the new state in. Only then: after a game the dialog is mapped already, and showing it anew
// would only race the player's next key.
void showDialogsAnew(QWidget* window) {
  QTimer::singleShot(100, window, [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<MenuDialog*>(top);
      if (dialog && dialog->isRunningModal() && dialog->isVisible()) {
        dialog->hideWhileModal();
        dialog->showAgain();
      }
    }
  });
}

// Asking for full screen before the window manager has taken the window in would hand it both states at
// once: it waits for the window's first paint, which comes only once the window is on the screen.
class FullScreenOnFirstPaint : public QObject {
 public:
  explicit FullScreenOnFirstPaint(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      window_->removeEventFilter(this);
      // Not inside the paint: a new state resizes the window.
      QMetaObject::invokeMethod(
          window_,
          [w = window_] {
            if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
              goFullScreenAbove(w);
              showDialogsAnew(w);
            }
          },
          Qt::QueuedConnection);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void setFullscreenLock(QWidget* mainWindow, bool on) {
  platform::systemDesktop().setScreenSaverRunning(on);
  if (!mainWindow) return;

  // New window flags take the window down; a window that was up comes back with them.
  const bool wasVisible = mainWindow->isVisible();
  const Qt::WindowFlags lockFlags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  if (on) {
    mainWindow->setWindowFlags(mainWindow->windowFlags() | lockFlags);
    mainWindow->setWindowState(mainWindow->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      mainWindow->setGeometry(QRect(QPoint(0, 0), screen->size()));
    }
    // Full screen rather than maximised: a maximised window keeps out of the strip the window manager
    // reserves for its panels, a full-screen one is drawn over them.
    new FullScreenOnFirstPaint(mainWindow);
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
    if (above && window->isFullScreen()) {
      goFullScreenAbove(window);
      return;
    }
    native->setFlags(flags);
    // The window manager hears of it before anything that follows (an engine's window) appears.
    QGuiApplication::sync();
  }
}
