// The yardstick for the menu's start-up: what Qt itself costs for a main window with a menu and a status
// bar and 29 hidden dialogs of about 20 widgets each, with none of the menu's own work. Its window
// covers the screen as the menu's does (a maximised window stays small without a window manager), and
// it reports its first frame as the menu does.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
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
  }
  w.setWindowFlags(Qt::FramelessWindowHint);
  if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(QRect(QPoint(0, 0), screen->size()));
  w.show();
  return app.exec();
}
