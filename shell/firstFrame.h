#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <cstdio>

// Tells a start-up benchmark, on standard output, when a window's first frame is on the screen: the
// line "painted <width>x<height>" comes once the first paint of the window has finished and its frame
// has been flushed to the display, that is on the first turn of the event loop after that paint. The
// menu and the benchmark's yardstick program report through this same object, so both are measured
// the same way.
class FirstFrameReport : public QObject {
 public:
  // Watches window (a top-level widget) and reports its first frame.
  explicit FirstFrameReport(QObject* window) : QObject(window) { window->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !queued_) {
      queued_ = true;
      const QSize size = static_cast<QPaintEvent*>(event)->rect().size();
      watched->removeEventFilter(this);
      // The paint is under way now; the frame reaches the display when the repaint that runs it
      // returns. Told ahead of whatever else the paint has queued (going full screen, the tune), which
      // comes after the frame and is no part of it.
      size_ = size;
      QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }
    return false;
  }

  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    std::printf("painted %dx%d\n", size_.width(), size_.height());
    std::fflush(stdout);
    return true;
  }

 private:
  bool queued_ = false;
  QSize size_;
};
