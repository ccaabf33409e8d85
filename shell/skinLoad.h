#pragma once
#include <QWidget>

class PictureBox;
class QProgressBar;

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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  PictureBox* Image1;
  QProgressBar* PGB_progress;
};
extern TFRM_skinLoad* FRM_skinLoad;
