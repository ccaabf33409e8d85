// The session list on a test host, without a display: it broadcasts for real, lists what answers and
// joins the first session. Bounded in time; for the namespaced test hosts only.
//
//   sessionListPeer PORT NAME     prints "row <columns joined by |>" for each session, then
//                                 "lobby <session>|<id>|<host>" once the host gave an id; exits 0 then
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <fstream>
#include <string>

#include "multiplayer/multiplayer_sessionList.h"
#include "platform/programFolder.h"
#include "platform/prompter.h"
#include "settings/iniParse.h"
#include "shell/gameResoruces.h"
#include "scriptedPrompter.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: sessionListPeer PORT NAME\n");
    return 2;
  }
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  platform::setProgramFolder(folder);
  std::ofstream(folder + "/varnix.ini") << "[net]\r\nport_lobby=" << argv[1] << "\r\n[player]\r\nname=" << argv[2]
                                        << "\r\nship=1\r\navatar=2\r\ncolor_red=1\r\ncolor_green=2\r\ncolor_blue=3\r\n";
  iniSetFile(folder + "/varnix.ini");
  loadLanguageTables();
  platform::ScriptedPrompter prompts;
  platform::setPrompter(&prompts);

  int result = 1;
  TFRM_multiplayer_sessionList list;
  setClientLobbyOpener([&](const std::string& session, int id, const std::string& host) {
    std::printf("lobby %s|%d|%s\n", session.c_str(), id, host.c_str());
    result = 0;
  });
  list.prepare();
  list.refreshSessions();
  for (int i = 0; i < list.LSV_sessions->topLevelItemCount(); ++i) {
    QStringList cells;
    for (int c = 0; c < 7; ++c) cells << list.LSV_sessions->topLevelItem(i)->text(c);
    std::printf("row %s\n", cells.join('|').toStdString().c_str());
  }
  std::fflush(stdout);
  if (list.LSV_sessions->topLevelItemCount() == 0) return 1;
  list.LSV_sessions->setCurrentItem(list.LSV_sessions->topLevelItem(0));
  list.joinSelected();
  QTimer::singleShot(5000, &app, &QCoreApplication::quit);
  QObject::connect(&list, &QDialog::finished, &app, &QCoreApplication::quit);
  app.exec();
  for (const auto& r : prompts.asked()) std::printf("message %s\n", r.text.c_str());
  platform::setPrompter(nullptr);
  return result;
}
