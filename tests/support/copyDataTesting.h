#pragma once
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <vector>

#include "platform/copyData.h"
#include "platform/copyDataSend.h"

// Helpers for tests that talk through the copy-data channel.

// Endpoint names of this test process (and of the programs it starts) carry a scope of their own, so a
// menu the same user has open on the desktop, or another test run, is never met.
inline void scopeCopyDataToThisProcess(const std::string& who) {
  ::setenv(platform::copyDataScopeVariable, (who + "-" + std::to_string(::getpid())).c_str(), 1);
}

// Runs work on a thread of its own while this thread's event loop serves the endpoints living here
// (a sender blocks, the endpoint needs its loop); returns what work returned. Gives up serving after
// 20 s so that a hanging case fails instead of stalling the run.
template <class Work>
auto whileServing(Work work) {
  using Result = decltype(work());
  std::optional<Result> result;
  QEventLoop loop;
  std::thread worker([&] {
    result.emplace(work());
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();
  worker.join();
  return *result;
}

// Serves the event loop for ms milliseconds (or until done() holds), for deliveries that arrive after a
// sender has already returned.
template <class Done>
void serveUntil(Done done, int ms) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(10);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
}

struct Received {
  uint32_t dwData;
  QByteArray bytes;
};

// An endpoint under title (the menu's main window, as far as a sender can tell) that records what it
// gets, answers result plus the record's number, and may take pauseMs over each record like a busy menu.
struct RecordingEndpoint {
  explicit RecordingEndpoint(const QByteArray& title, uint32_t result = 0, int pauseMs = 0) {
    endpoint.setHandler([this, result, pauseMs](uint32_t dwData, const QByteArray& bytes) {
      onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
      if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      got.push_back({dwData, bytes});
      return result + uint32_t(got.size()) - 1;
    });
    EXPECT_TRUE(endpoint.setTitle(title)) << endpoint.errorString().toStdString();
  }
  platform::CopyDataEndpoint endpoint;
  std::vector<Received> got;
  bool onUiThread = true;
};
