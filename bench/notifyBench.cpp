// The engine's notifications, timed: how long the copy-data channel takes to deliver one record and
// have it answered, against a bare Unix-socket round trip of the same size measured in the same run;
// and how long the menu takes from the plug-in's close call to the end of its handling, without the
// fixed pause the menu holds before it reacts.
//   notifyBench PLUGIN_LIBRARY [ROUNDS]
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/copyData.h"
#include "platform/copyDataSend.h"
#include "platform/programFolder.h"
#include "shell/main.h"
#include "shell/menuServices.h"

namespace {

using Clock = std::chrono::steady_clock;

double medianMicros(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// 8 header bytes + the text, answered with 4 bytes: what a notification costs without our channel.
std::vector<double> bareRoundTrips(int rounds) {
  int fds[2];
  ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  std::thread echo([fd = fds[1], rounds] {
    char buf[64];
    for (int i = 0; i < rounds; ++i) {
      if (::read(fd, buf, sizeof buf) <= 0) break;
      const uint32_t answer = 0;
      if (::write(fd, &answer, 4) != 4) break;
    }
  });
  char record[8 + 16] = {};
  std::memcpy(record + 8, "menuAcknexClose", 16);
  std::vector<double> t;
  for (int i = 0; i < rounds; ++i) {
    const auto a = Clock::now();
    if (::write(fds[0], record, sizeof record) != static_cast<ssize_t>(sizeof record)) break;
    uint32_t answer;
    if (::read(fds[0], &answer, 4) != 4) break;
    t.push_back(micros(a, Clock::now()));
  }
  echo.join();
  ::close(fds[0]);
  ::close(fds[1]);
  return t;
}

// An endpoint on a thread with its own event loop, as the menu's UI thread would serve it.
std::vector<double> channelRoundTrips(int rounds) {
  QThread server;
  auto* endpoint = new platform::CopyDataEndpoint;
  endpoint->moveToThread(&server);
  server.start();
  QMetaObject::invokeMethod(endpoint, [endpoint] {
    endpoint->setHandler([](uint32_t, const QByteArray&) { return 0u; });
    endpoint->setTitle(QByteArray("bench endpoint"));
  }, Qt::BlockingQueuedConnection);
  std::vector<double> t;
  for (int i = 0; i < rounds; ++i) {
    const auto a = Clock::now();
    platform::sendCopyData("bench endpoint", 0, "menuAcknexClose", 16, 450);
    t.push_back(micros(a, Clock::now()));
  }
  QMetaObject::invokeMethod(endpoint, [endpoint] { delete endpoint; }, Qt::BlockingQueuedConnection);
  server.quit();
  server.wait();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PLUGIN_LIBRARY [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::max(10, std::atoi(argv[2])) : 2000;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("VARNIX_COPYDATA_SCOPE", QByteArray("bench-") + QByteArray::number(::getpid()));
  QApplication app(argc, argv);

  const double bare = medianMicros(bareRoundTrips(rounds));
  const double channel = medianMicros(channelRoundTrips(rounds));
  std::printf("delivery: copy-data %.1f us, bare Unix socket %.1f us, ratio %.2f\n", channel, bare, channel / bare);

  // The real main window in a program folder of its own, holding the menu as the engine would reach it.
  QTemporaryDir folder;
  platform::setProgramFolder(folder.path().toStdString());
  { FILE* f = std::fopen((folder.path() + "/menu.ini").toLocal8Bit().constData(), "wb");
    std::fputs("[main]\r\nnoMusic=1\r\nnoVideoSwitch=1\r\nnoFullscreen=1\r\n", f);
    std::fclose(f); }
  TFRM_main::noticePauseMs = 0;
  TFRM_main window;
  void* plugin = ::dlopen(argv[1], RTLD_NOW);
  auto* sendClose = plugin ? reinterpret_cast<int (*)()>(::dlsym(plugin, "Pontel_sendAcknexClose")) : nullptr;
  if (!sendClose) return std::fprintf(stderr, "cannot load %s\n", argv[1]), 1;

  // engineStarted goes back to false at the end of the handling; each round sets it first.
  std::vector<double> handled;
  const int closeRounds = std::min(rounds, 300);
  for (int i = 0; i < closeRounds; ++i) {
    engineStarted = true;
    std::atomic<bool> sent{false};
    const auto a = Clock::now();
    std::thread engine([&] {
      sendClose();
      sent = true;
    });
    QElapsedTimer guard;
    guard.start();
    while (engineStarted && guard.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const auto b = Clock::now();
    engine.join();
    if (!engineStarted) handled.push_back(micros(a, b));
  }
  std::printf("close notification handled %zu/%d times: %.1f us from the plug-in's call to the end of the "
              "handling (without the menu's 1500 ms pause)\n", handled.size(), closeRounds, medianMicros(handled));
  std::printf("(medians of %d and %d rounds)\n", rounds, closeRounds);
  return 0;
}
