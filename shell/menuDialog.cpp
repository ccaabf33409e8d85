#include "menuDialog.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "shell/skin.h"

namespace {
QPointer<QWidget> ownerWindow;
}

Qt::WindowFlags dialogFlagsWithoutIcons() {
  // Customised with no hint named: the window manager is asked for no decoration.
  return Qt::Dialog | Qt::CustomizeWindowHint;
}

MenuDialog::MenuDialog(const char* formName, const char* designCaption, QSize clientSize, bool skinned,
                       QWidget* parent)
    : QDialog(parent) {
  setObjectName(formName);
  setWindowTitle(designCaption);
  if (!clientSize.isEmpty()) resize(clientSize);
  if (skinned) loadMenuSkin(this);
}

void MenuDialog::setOwnerWindow(QWidget* owner) {
  ownerWindow = owner;
}

void MenuDialog::centreOnScreen() {
  QScreen* screen = ownerWindow && ownerWindow->screen() ? ownerWindow->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize frame = frameGeometry().size().expandedTo(size());
  move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}

int MenuDialog::openModal() {
  centreOnScreen();
  // Our dialogs have no parent (a parent would hand them its skin); a transient owner keeps them above
  // the full-screen, always-on-top main window all the same.
  if (ownerWindow && ownerWindow != this && !parentWidget()) {
    winId();
    if (QWindow* w = windowHandle()) w->setTransientParent(ownerWindow->windowHandle());
  }
  setWindowModality(Qt::ApplicationModal);
  setResult(0);
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  running_ = true;
  show();
  raise();
  activateWindow();
  loop.exec(QEventLoop::DialogExec);
  running_ = false;
  return result();
}

void MenuDialog::hideWhileModal() {
  // A plain hide would not end our own loop (only exec()'s), so the run and its result stay.
  steppedAside_ = isVisible();
  hide();
}

void MenuDialog::showAgain() {
  if (steppedAside_) {
    steppedAside_ = false;
    show();
    raise();
    activateWindow();
  }
}
