#pragma once
#include <QWidget>

class BackgroundPicture;

// The splash's progress bar: a plain filled bar. A step only marks the bar for repainting, which the
// next turn of the event loop does; a styled bar would paint itself at once on every step.
class SplashProgress : public QWidget {
  Q_OBJECT
 public:
  explicit SplashProgress(QWidget* parent = nullptr) : QWidget(parent) {}
  void setMaximum(int n);
  void setValue(int v);
  int value() const { return value_; }
  int maximum() const { return maximum_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The filled part of the bar at value.
  QRect filledPart(int value) const;

  int value_ = 0;
  int maximum_ = 100;
};

// The splash window shown while the menu starts. It is the first window and lives, hidden, until the
// program ends; it refuses to be closed, so only the main window can end the program.
class TFRM_skinLoad : public QWidget {
  Q_OBJECT
 public:
  explicit TFRM_skinLoad(QWidget* parent = nullptr);

  void setProgressMax(int n);
  // One step further; lets pending events run, so the splash repaints and input is handled.
  void progressStep();

  int progressPosition() const;
  int progressMaximum() const;

  // Once hidden, the splash is not seen again: it gives back its picture when it hides, and its window
  // on the display here, once the menu is on the screen (together more than a megabyte). Shown once
  // more after all, it reads its picture anew.
  void releaseWhileHidden();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  BackgroundPicture* Image1;
  SplashProgress* PGB_progress;
  QString pictureFile_;
  bool pictureGone_ = false;
};
extern TFRM_skinLoad* FRM_skinLoad;
