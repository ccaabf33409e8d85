// A notification's round trip from a Windows engine under Wine, against the same from a Linux engine
// through the socket file, measured in the same run. Both end at an endpoint of the menu's kind on this
// process's event loop, with a handler that does nothing (the menu's fixed pause before it reacts is
// left out): the Linux plug-in's close export called in this process, and the Windows plug-in's, called
// ROUNDS times by a small Windows program (pontelLoop.exe) under Wine in a prefix of the bench's own,
// which reaches the loopback endpoint with its port and token. Wine's start is not timed.
//   wineNotifyBench LINUX_PLUGIN WINDOWS_PLUGIN_64 PONTEL_LOOP_EXE [ROUNDS]
#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/copyData.h"
#include "platform/copyDataLoopback.h"
#include "platform/launchProcess.h"

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s LINUX_PLUGIN WINDOWS_PLUGIN_64 PONTEL_LOOP_EXE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 4 ? std::clamp(std::atoi(argv[4]), 10, 100000) : 2000;
  QTemporaryDir work;
  qputenv("XDG_RUNTIME_DIR", work.path().toLocal8Bit());
  qputenv("VARNIX_COPYDATA_SCOPE", QByteArray("winebench-") + QByteArray::number(QCoreApplication::applicationPid()));
  QCoreApplication app(argc, argv);
  const QByteArray title("varnix menu");
  auto nothing = [](uint32_t, const QByteArray&) { return 0u; };
  platform::CopyDataEndpoint socketFile;
  socketFile.setHandler(nothing);
  socketFile.setTitle(title);
  platform::CopyDataLoopbackEndpoint loopback;
  loopback.setHandler(nothing);
  if (!loopback.setTitle(title)) return std::fprintf(stderr, "no loopback port\n"), 1;

  // ---- Linux: the plug-in's close export in this process, the endpoint on the event loop ----
  void* plugin = ::dlopen(argv[1], RTLD_NOW);
  auto* close = plugin ? reinterpret_cast<int (*)()>(::dlsym(plugin, "Pontel_sendAcknexClose")) : nullptr;
  if (!close) return std::fprintf(stderr, "cannot load %s\n", argv[1]), 1;
  std::vector<double> linuxTimes;
  std::thread engine([&] {
    for (int i = 0; i < rounds; ++i) {
      const auto start = std::chrono::steady_clock::now();
      if (close() != 1024) std::fprintf(stderr, "the Linux plug-in found no menu\n");
      linuxTimes.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  app.exec();
  engine.join();

  // ---- Wine: the Windows plug-in called by a Windows program ----
  const QString wine = QString::fromStdString(platform::wineFor(platform::WindowsProgram::bits64));
  if (wine.isEmpty()) return std::fprintf(stderr, "no Wine\n"), 77;
  const QString bin = work.path() + "/bin";
  QDir().mkpath(bin);
  if (!QFile::copy(argv[2], bin + "/Pontel.dll") || !QFile::copy(argv[3], bin + "/pontelLoop.exe")) {
    return std::fprintf(stderr, "cannot copy the Windows programs\n"), 1;
  }
  const std::string token = loopback.issueToken();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("WINEPREFIX", work.path() + "/prefix");
  env.insert("WINEDEBUG", "-all");
  env.insert("TMPDIR", work.path());
  env.insert("VARNIX_MENU_PORT", QString::number(loopback.port()));
  env.insert("VARNIX_MENU_TOKEN", QString::fromStdString(token));
  QProcess windows;
  windows.setProcessEnvironment(env);
  windows.setWorkingDirectory(bin);
  QObject::connect(&windows, &QProcess::finished, &app, &QCoreApplication::quit);
  windows.start(wine, {bin + "/pontelLoop.exe", QString::number(rounds)});
  QTimer::singleShot(300000, &app, &QCoreApplication::quit);  // bounded, whatever Wine does
  app.exec();
  std::vector<double> wineTimes;
  int found = 0;
  for (const QByteArray& line : windows.readAllStandardOutput().split('\n')) {
    if (line.startsWith("found ")) {
      found = line.mid(6).toInt();
    } else if (!line.trimmed().isEmpty()) {
      wineTimes.push_back(line.trimmed().toDouble());
    }
  }
  QProcess::execute(QFileInfo(wine).dir().filePath("wineserver"), {"-k"});
  if (wineTimes.empty()) {
    std::fprintf(stderr, "the Windows program said nothing: %s\n", windows.readAllStandardError().constData());
    return 1;
  }
  const double l = median(linuxTimes), w = median(wineTimes);
  std::printf("close notification, socket file (Linux plug-in):  %.1f us\n", l);
  std::printf("close notification, loopback (Windows plug-in under Wine): %.1f us, ratio %.2f\n", w, w / l);
  std::printf("(medians of %d calls each; %d of %zu Wine calls found the menu)\n", rounds, found, wineTimes.size());
  return found == static_cast<int>(wineTimes.size()) ? 0 : 1;
}
