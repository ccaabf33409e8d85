#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "menuVersion.h"
#include "shell/gameResoruces.h"
#include "shell/gameResorucesForms.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  DialogPrompter dialogs;
  platform::setPrompter(&dialogs);
  loadLanguageTables();

  QMainWindow window;
  window.setObjectName("FRM_main");
  auto* version = new QLabel(QString("v.:") + menuVersion, &window);
  version->setObjectName("LBL_version");
  window.setCentralWidget(version);
  localizeForm(&window, "language.ini");
  window.resize(640, 480);
  window.show();
  return app.exec();
}
