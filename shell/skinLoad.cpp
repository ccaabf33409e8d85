#include "skinLoad.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "kit/pictureLoad.h"
#include "kit/widgets.h"
#include "platform/fileOps.h"
#include "platform/programFolder.h"

TFRM_skinLoad* FRM_skinLoad = nullptr;

TFRM_skinLoad::TFRM_skinLoad(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen) {
  setObjectName("FRM_skinLoad");
  setWindowTitle("Loading...");
  setFixedSize(450, 391);
  Image1 = new BackgroundPicture(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, 450, 375);
  const std::string splash = platform::programPath("menu/splash.bmp");
  if (platform::fileExists(splash)) {
    // Sized to the picture from its header; the picture itself is decoded while the language tables
    // load, and is there for the splash's first paint.
    const QString file = QString::fromStdString(splash);
    const QSize size = pictureSizeOf(file);
    if (size.isValid()) {
      Image1->setFixedSize(size);
      Image1->load(file, nullptr);
      pictureFile_ = file;
    }
  }
  PGB_progress = new SplashProgress(this);
  PGB_progress->setObjectName("PGB_progress");
  PGB_progress->setGeometry(0, 375, 449, 16);
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect area = s->geometry();
    move(area.center() - rect().center());
  }
  show();
}

void TFRM_skinLoad::setProgressMax(int n) {
  PGB_progress->setMaximum(n);
  PGB_progress->setValue(0);
}

void TFRM_skinLoad::progressStep() {
  PGB_progress->setValue(PGB_progress->value() + 1);
  if (isVisible()) {
    raise();
    // Asking for the focus waits for the display's answer: only when another window took it.
    if (!isActiveWindow()) activateWindow();
  }
  QCoreApplication::processEvents();
}

int TFRM_skinLoad::progressPosition() const {
  return PGB_progress->value();
}

int TFRM_skinLoad::progressMaximum() const {
  return PGB_progress->maximum();
}

void TFRM_skinLoad::closeEvent(QCloseEvent* event) {
  event->ignore();
}

void TFRM_skinLoad::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The picture goes at once, before the main window's first frame takes its memory.
  if (!event->spontaneous()) {
    Image1->clear();
    pictureGone_ = true;
  }
}

void TFRM_skinLoad::releaseWhileHidden() {
  if (isVisible() || !testAttribute(Qt::WA_WState_Created)) return;
  // The window on the display goes too, and with it the image the display shared with us.
  destroy();
}

void TFRM_skinLoad::showEvent(QShowEvent* event) {
  if (pictureGone_) {
    pictureGone_ = false;
    if (!pictureFile_.isEmpty()) Image1->load(pictureFile_, nullptr);
  }
  QWidget::showEvent(event);
}

void SplashProgress::setMaximum(int n) {
  maximum_ = n;
  update();
}

QRect SplashProgress::filledPart(int value) const {
  const QRect inside = rect().adjusted(1, 1, -1, -1);
  if (maximum_ <= 0 || value <= 0) return QRect(inside.topLeft(), QSize(0, inside.height()));
  const int filled = int(qint64(inside.width()) * qMin(value, maximum_) / maximum_);
  return QRect(inside.topLeft(), QSize(filled, inside.height()));
}

void SplashProgress::setValue(int v) {
  if (v == value_) return;
  const QRect before = filledPart(value_);
  value_ = v;
  const QRect after = filledPart(value_);
  // Only the strip between the old and the new end of the bar changes. Repainting just that strip
  // also spares the step a round trip to the display: a strip that was not sent to the display
  // before need not wait until the display has read it.
  const int from = qMin(before.right(), after.right()) + 1;
  const int to = qMax(before.right(), after.right());
  if (to >= from) update(QRect(from, after.top(), to - from + 1, after.height()));
}

void SplashProgress::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QPalette& colours = palette();
  const QRect inside = rect().adjusted(1, 1, -1, -1);
  if (!inside.contains(event->rect())) {
    p.setPen(colours.color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  p.fillRect(inside & event->rect(), colours.color(QPalette::Base));
  const QRect filled = filledPart(value_) & event->rect();
  if (!filled.isEmpty()) p.fillRect(filled, colours.color(QPalette::Highlight));
}
