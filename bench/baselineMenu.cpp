// The yardstick for the menu's start-up: what Qt itself costs for a main window with a menu and a status
// bar and 29 hidden dialogs of about 20 widgets each, with none of the menu's own work. Its window
// covers the screen as the menu's does (a maximised window stays small without a window manager), and
// it reports its first frame as the menu does.
//
// With BASELINE_WITH_SPLASH set, it also shows a 450x391 splash (a picture and a bar) while it makes the
// dialogs, raised and given a turn of the event loop after each: what a start with a splash costs
// in plain Qt, to weigh the menu's own splash against.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <vector>

#include "shell/firstFrame.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  new FirstFrameReport(&w);
  w.setWindowTitle("baseline menu");
  for (const char* m : {"Game", "Singleplayer", "Multiplayer", "Options", "Help"}) {
    QMenu* menu = w.menuBar()->addMenu(m);
    for (int i = 0; i < 4; ++i) menu->addAction(QString("Item %1").arg(i));
  }
  w.statusBar()->addWidget(new QLabel("user: "), 1);
  w.statusBar()->addPermanentWidget(new QLabel("v.:0.1.0.0"));
  QWidget* splash = nullptr;
  QProgressBar* bar = nullptr;
  if (qEnvironmentVariableIsSet("BASELINE_WITH_SPLASH")) {
    splash = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::SplashScreen);
    splash->setFixedSize(450, 391);
    QPixmap picture(450, 375);
    picture.fill(Qt::darkBlue);
    auto* label = new QLabel(splash);
    label->setPixmap(picture);
    label->setGeometry(0, 0, 450, 375);
    bar = new QProgressBar(splash);
    bar->setGeometry(0, 375, 449, 16);
    bar->setRange(0, 29);
    bar->setTextVisible(false);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      splash->move(screen->geometry().center() - splash->rect().center());
    }
    splash->show();
  }
  std::vector<QDialog*> dialogs;
  for (int d = 0; d < 29; ++d) {
    auto* dialog = new QDialog;
    auto* grid = new QGridLayout(dialog);
    for (int i = 0; i < 5; ++i) {
      grid->addWidget(new QLabel("Label"), i, 0);
      grid->addWidget(new QLineEdit, i, 1);
      grid->addWidget(new QComboBox, i, 2);
      grid->addWidget(new QCheckBox("Check"), i, 3);
    }
    grid->addWidget(new QPushButton("&Ok"), 5, 0);
    dialogs.push_back(dialog);
    if (splash) {
      bar->setValue(d + 1);
      splash->raise();
      QCoreApplication::processEvents();
    }
  }
  w.setWindowFlags(Qt::FramelessWindowHint);
  if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(QRect(QPoint(0, 0), screen->size()));
  if (splash) splash->hide();
  w.show();
  return app.exec();
}
