#include "skinLoad.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

#include "platform/fileOps.h"
#include "platform/programFolder.h"
#include "shell/widgets.h"

TFRM_skinLoad* FRM_skinLoad = nullptr;

TFRM_skinLoad::TFRM_skinLoad(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen) {
  setObjectName("FRM_skinLoad");
  setWindowTitle("Loading...");
  setFixedSize(450, 391);
  Image1 = new PictureBox(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, 450, 375);
  const std::string splash = platform::programPath("menu/splash.bmp");
  if (platform::fileExists(splash)) {
    QPixmap picture(QString::fromStdString(splash));
    if (!picture.isNull()) {
      Image1->setPixmap(picture);
      Image1->resize(picture.size());
    }
  }
  PGB_progress = new QProgressBar(this);
  PGB_progress->setObjectName("PGB_progress");
  PGB_progress->setGeometry(0, 375, 449, 16);
  PGB_progress->setMinimum(0);
  PGB_progress->setTextVisible(false);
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
    activateWindow();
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
