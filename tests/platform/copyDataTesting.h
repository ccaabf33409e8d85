#pragma once
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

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
