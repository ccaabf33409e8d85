#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "platform/terminationSignals.h"

namespace {

// Runs the event loop until something quits it, or gives up after a few seconds; true when quit.
bool loopQuitsByItself() {
  bool gaveUp = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    gaveUp = true;
    QCoreApplication::quit();
  });
  guard.start(5000);
  QCoreApplication::exec();
  return !gaveUp;
}

TEST(TerminationSignals, CleanupRunsOnceOnTheEventLoopThenTheApplicationQuits) {
  int runs = 0;
  bool ranInLoop = false;
  platform::runOnTermination([&] {
    ++runs;
    ranInLoop = QCoreApplication::instance()->thread()->loopLevel() > 0;
  });

  ::raise(SIGTERM);
  EXPECT_EQ(runs, 0);  // not inside the signal handler
  EXPECT_TRUE(loopQuitsByItself());
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ranInLoop);

  // A later interrupt still ends the run, but the desktop is put back only once.
  ::raise(SIGINT);
  EXPECT_TRUE(loopQuitsByItself());
  EXPECT_EQ(runs, 1);
}

}  // namespace

namespace {

TEST(TerminationSignalsDeathTest, ASecondSignalBeforeTheLoopCameRoundEndsTheProcess) {
  // A menu whose event loop hangs must still be stoppable from outside.
  EXPECT_EXIT(
      {
        platform::runOnTermination([] {});
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
