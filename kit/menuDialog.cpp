#include "menuDialog.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHash>
#include <QLayout>
#include <QPushButton>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

namespace {
QPointer<QWidget> ownerWindow;
bool (*skinWindow)(QWidget*) = nullptr;

// The frame the window manager put around a dialog of each kind of decoration. A window's own frame is
// known only once it has been mapped; until then the frame of an earlier dialog of its kind is the
// best guess, and the first one of a kind is centred again when its frame arrives.
QHash<int, QMargins>& knownFrames() {
  static QHash<int, QMargins> frames;
  return frames;
}

// The frame Qt reports, when it is one: the difference between the window manager's frame and what Qt
// believes the window's size is. A size that X reports late (a window's first 100x30, arriving after
// its real size) makes the right and bottom sides as wide as the difference, and the window would be
// centred for a size it does not have. Window managers draw their side borders alike and no border
// that wide.
QMargins reportedFrame(const QWindow* w) {
  if (!w) return {};
  const QMargins m = w->frameMargins();
  return isPlausibleFrame(m) ? m : QMargins();
}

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

bool isPlausibleFrame(const QMargins& m) {
  constexpr int widest = 64;
  const auto within = [](int side) { return side >= 0 && side <= widest; };
  return within(m.left()) && within(m.top()) && within(m.right()) && within(m.bottom()) &&
         std::abs(m.right() - m.left()) <= 8;
}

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
  if (skinned && skinWindow) skinWindow(this);
  keepPlacesOfHiddenControls(this);
}

void MenuDialog::setOwnerWindow(QWidget* owner) {
  ownerWindow = owner;
}

void MenuDialog::setSkinner(bool (*skin)(QWidget* window)) {
  skinWindow = skin;
}

QScreen* MenuDialog::targetScreen() const {
  // The main window is full screen on the screen the player looks at; the dialogs open on it.
  if (ownerWindow && ownerWindow != this && ownerWindow->screen()) return ownerWindow->screen();
  if (QScreen* own = screen()) return own;
  return QGuiApplication::primaryScreen();
}

QSize MenuDialog::expectedFrameSize() const {
  QMargins frame;
  const QWindow* w = windowHandle();
  if (const QMargins reported = reportedFrame(w); !reported.isNull()) {
    frame = reported;
  } else {
    frame = knownFrames().value(static_cast<int>(windowFlags()));
  }
  return size().grownBy(frame);
}

void MenuDialog::centreOnScreen() {
  // The size the window will show with: before its first showing a window still has Qt's default size
  // and a layout that has not yet claimed its room. Settle both as show() would, so that show() finds
  // nothing left to change.
  const bool sizedByProgram = testAttribute(Qt::WA_Resized);
  ensurePolished();
  if (QLayout* l = layout()) l->activate();
  if (!sizedByProgram) {
    adjustSize();
    setAttribute(Qt::WA_Resized, false);
  }
  QScreen* screen = targetScreen();
  if (!screen) return;
  // Read now, not when the window was made: the menu may have changed the display mode since.
  const QRect area = screen->availableGeometry();
  const QSize frame = expectedFrameSize();
  centredFrame_ = frame;
  placedAt_ = QPoint(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
  // A shown window whose frame the window system has reported is placed by its client area, with that
  // frame: move() goes by the frame QWidget last heard of, which may still be none (see framePlace).
  const QMargins known = shownFrame();
  if (known.isNull()) {
    move(placedAt_);
  } else {
    setGeometry(QRect(placedAt_ + QPoint(known.left(), known.top()), size()));
  }
}

QMargins MenuDialog::shownFrame() const {
  const QWindow* w = windowHandle();
  return w && isVisible() ? reportedFrame(w) : QMargins();
}

QPoint MenuDialog::framePlace() const {
  // QWidget learns of its frame only with a move or resize from the window system. A window manager
  // that frames a window and keeps its client area where it was sends neither, and pos() then goes on
  // telling where the client area is, as if there were no frame. The window's own margins are current.
  return shownFrame().isNull() ? pos() : windowHandle()->framePosition();
}

void MenuDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    // Whatever opened the window, and whatever changed in it since it was prepared, it shows centred.
    centreOnScreen();
    settling_ = true;
    corrections_ = 0;
    // The frame may reach Qt without a move or resize to tell of it: look for it now and then, for two
    // seconds at most (a busy machine's window manager can be slow to frame a window).
    settleLooks_ = 0;
    if (!settleTimer_) {
      settleTimer_ = new QTimer(this);
      settleTimer_->setInterval(50);
      connect(settleTimer_, &QTimer::timeout, this, [this] {
        if (!settling_ || ++settleLooks_ > 40) {
          settling_ = false;
          settleTimer_->stop();
          return;
        }
        followFrame();
        // Qt believes a place the window manager may never have taken (a request that met the window
        // manager's own placement of the new window): asked again, twice, where Qt sees no change.
        if ((settleLooks_ == 10 || settleLooks_ == 30) && framePlace() == placedAt_) {
          if (QWindow* w = windowHandle()) w->setFramePosition(placedAt_);
        }
      });
    }
    settleTimer_->start();
    disconnect(screenMoved_);
    disconnect(screenAreaMoved_);
    // A display mode the menu just set reaches Qt's idea of the screen after the window may already
    // be on it.
    if (QScreen* screen = targetScreen()) {
      screenMoved_ = connect(screen, &QScreen::geometryChanged, this, [this] { centreOnScreen(); });
      screenAreaMoved_ = connect(screen, &QScreen::availableGeometryChanged, this, [this] { centreOnScreen(); });
    }
  }
  QDialog::showEvent(event);
}

void MenuDialog::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) {
    settling_ = false;
    disconnect(screenMoved_);
    disconnect(screenAreaMoved_);
    // Not every window manager hands the focus on when a window goes (xfwm4 now and then leaves it
    // with nobody over a full-screen owner), and the player's next key would be lost. Only when the
    // player was in this window: one that a game took the focus from leaves it with the game.
    if (isActiveWindow()) {
      QMetaObject::invokeMethod(
          qApp,
          [] {
            // Once the window is gone: a window that opened meanwhile (one this one stepped aside for)
            // is the one that gets it.
            QWidget* next = QApplication::activeModalWidget();
            if (!next) next = ownerWindow;
            if (next && next->isVisible() && !next->isActiveWindow()) next->activateWindow();
          },
          Qt::QueuedConnection);
    }
  }
  QDialog::hideEvent(event);
}

void MenuDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  followFrame();
}

void MenuDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A window that grows after it was placed (a picture or a wrapped text that arrives late) stays
  // centred, unless the player has moved it.
  if (!settling_ && isVisible() && framePlace() == placedAt_ && expectedFrameSize() != centredFrame_) {
    centreOnScreen();
    return;
  }
  followFrame();
}

void MenuDialog::followFrame() {
  if (!settling_ || !isVisible()) return;
  const QWindow* w = windowHandle();
  const QMargins frame = reportedFrame(w);
  if (!frame.isNull()) knownFrames().insert(static_cast<int>(windowFlags()), frame);
  // The window manager's frame, or a late size, arrived after the window was placed: place it again
  // for what it really is. Placed before the frame was known, the window may also sit where its client
  // area, not its frame, was meant to go, which Qt may hear of only after it learnt the frame; and a
  // window manager may place a new window by its own rule first (mutter, for a window without a
  // frame). So the window is watched for its first two seconds on the screen, with a few corrections at
  // most, never a fight with a window manager that insists; after that it is the player's to move.
  if (expectedFrameSize() != centredFrame_) {
    centreOnScreen();
  } else if (framePlace() != placedAt_ && corrections_ < 3) {
    ++corrections_;
    centreOnScreen();
  }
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
