#include "menuDialog.h"

#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "shell/skin.h"

namespace {
QPointer<QWidget> ownerWindow;

// Sets the rule on the window's controls before the window is first laid out (Polish) and before
// every later layout pass (LayoutRequest), which is where a control added later first counts.
class HiddenKeepPlace : public QObject {
 public:
  explicit HiddenKeepPlace(QWidget* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::Polish || event->type() == QEvent::LayoutRequest)) {
      apply();
    }
    return false;
  }

 private:
  void apply() {
    for (QWidget* w : window_->findChildren<QWidget*>()) {
      // Controls carry their names; Qt's own parts of a control ("qt_..."), and other windows such
      // as a list's popup, keep Qt's behaviour.
      const QString name = w->objectName();
      if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || w->window() != window_) continue;
      QSizePolicy policy = w->sizePolicy();
      if (policy.retainSizeWhenHidden()) continue;
      policy.setRetainSizeWhenHidden(true);
      w->setSizePolicy(policy);
    }
  }

  QWidget* window_;
};

}  // namespace

void keepPlacesOfHiddenControls(QWidget* window) {
  window->installEventFilter(new HiddenKeepPlace(window));
}

QHBoxLayout* buttonPair(QWidget* dialog, QPushButton*& first, const char* firstName, const char* firstText,
                        QPushButton*& second, const char* secondName, const char* secondText) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  first = new QPushButton(firstText, dialog);
  first->setObjectName(firstName);
  first->setDefault(true);
  second = new QPushButton(secondText, dialog);
  second->setObjectName(secondName);
  second->setAutoDefault(false);
  row->addWidget(first);
  row->addWidget(second);
  return row;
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
  keepPlacesOfHiddenControls(this);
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
