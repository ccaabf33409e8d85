#include "widgets.h"

#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <utility>

StatusPanel::StatusPanel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
}

QSize StatusPanel::sizeHint() const {
  return {0, QLabel::sizeHint().height()};
}

QSize StatusPanel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

QString StatusPanel::shownText() const {
  const int room = contentsRect().width() - 2 * margin();
  return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

void StatusPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shownText(), foregroundRole());
}

bool StatusPanel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    const QString shown = shownText();
    if (shown != text()) {
      // A tool tip takes anything that looks like markup for markup; the name is only text.
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), Qt::convertFromPlainText(text()), this);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QLabel::event(event);
}

void BackgroundPicture::load(const QString& file, std::function<void(const QString&)> failed) {
  pending_ = PictureLoad::start(file, true);
  pendingFile_ = file;
  failed_ = std::move(failed);
  // A box of fixed size, or one on the screen, knows the size already: the worker need not wait.
  if (isVisible() || minimumSize() == maximumSize()) pending_.scaleTo(pictureRoom().size());
  update();
}

void BackgroundPicture::takeIn() {
  if (!pending_.isPending()) return;
  QString error;
  QImage picture = pending_.take(pictureRoom().size(), &error, &shownOwnSize_);
  const std::function<void(const QString&)> failed = std::exchange(failed_, nullptr);
  if (picture.isNull()) {
    if (failed) failed(error);
    return;
  }
  shownFile_ = pendingFile_;
  // The size may have changed while it was scaled.
  const QSize kept = PictureLoad::keptSize(shownOwnSize_, pictureRoom().size());
  picture = PictureLoad::stretched(picture, kept);
  setPixmap(QPixmap::fromImage(std::move(picture)));
}

void BackgroundPicture::loadAtFirstShow(const QString& file) {
  if (isVisible()) {
    load(file, nullptr);
  } else {
    atFirstShow_ = file;
  }
}

void BackgroundPicture::showEvent(QShowEvent* event) {
  if (!atFirstShow_.isEmpty()) load(std::exchange(atFirstShow_, QString()), nullptr);
  // Laid out by now: the size the picture is scaled to while the rest of the start goes on.
  pending_.scaleTo(pictureRoom().size());
  PictureBox::showEvent(event);
}

void BackgroundPicture::resizeEvent(QResizeEvent* event) {
  PictureBox::resizeEvent(event);
  if (!isVisible()) return;
  if (!pending_.isPending() && !shownFile_.isEmpty() &&
      pixmap().size() != PictureLoad::keptSize(shownOwnSize_, pictureRoom().size())) {
    // Only the copy for the old size is kept: decoded again. Should the file be gone
    // meanwhile, the old copy stays.
    load(shownFile_, nullptr);
  }
  pending_.scaleTo(pictureRoom().size());
}

QRect PictureBox::pictureRoom() const {
  return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

void PictureBox::paintEvent(QPaintEvent* event) {
  const QPixmap shown = pixmap();
  if (isEnabled() || shown.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = pictureRoom();
  if (hasScaledContents()) {
    painter.drawPixmap(room, shown);
    return;
  }
  const QSize size = shown.deviceIndependentSize().toSize();
  painter.drawPixmap(QStyle::alignedRect(layoutDirection(), QStyle::visualAlignment(layoutDirection(), alignment()),
                                         size, room),
                     shown);
}

void BackgroundPicture::paintEvent(QPaintEvent* event) {
  takeIn();
  const QPixmap shown = pixmap();
  if (shown.isNull()) {
    PictureBox::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = pictureRoom();
  if (shown.size() == room.size()) {
    painter.drawPixmap(room.topLeft(), shown);
    return;
  }
  // Only until the copy for the new size is in.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(room, shown);
}
