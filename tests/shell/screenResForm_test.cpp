#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <optional>

#include "platform/desktop.h"
#include "platform/displayModes.h"
#include "shell/screenResForm.h"
#include "fakeDesktop.h"

namespace {

TEST(ScreenResForm, HiddenWindowWithItsEmptyDesignControls) {
  TFRM_screenRes form;
  EXPECT_EQ(form.objectName(), "FRM_screenRes");
  EXPECT_EQ(form.windowTitle(), "Screen resolution");
  EXPECT_FALSE(form.isVisible());
  auto* label = form.findChild<QLabel*>("LBL_current");
  auto* group = form.findChild<QGroupBox*>("GRP_screen");
  auto* list = group ? group->findChild<QListWidget*>("LSB_screen") : nullptr;
  ASSERT_TRUE(label && group && list);
  EXPECT_TRUE(label->text().isEmpty());
  EXPECT_EQ(group->title(), "Avaible resolutions");
  EXPECT_EQ(list->count(), 0);
}

class FullscreenLockTest : public ::testing::Test {
 protected:
  platform::FakeDesktop desktop;
  platform::ScopedDesktop useDesktop{desktop};
  QWidget window;

  static constexpr Qt::WindowFlags lockFlags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

  // The window goes full screen once it is on the screen, after its first paint.
  void lock() {
    setFullscreenLock(&window, true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window.isFullScreen(); }, 5000)) << "never full screen";
    QApplication::processEvents();
  }

  void expectCoversTheScreen() {
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()));
  }
};

// Counts the times a window is taken down.
struct HideCounter : QObject {
  int hides = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) ++hides;
    return false;
  }
};

TEST_F(FullscreenLockTest, TheLockIsTheWindowsOwnStateAndTheDesktopOnlyHearsTheSignal) {
  window.setGeometry(100, 100, 300, 200);
  window.show();

  // Asked for at once, both states reach some window managers together and they keep only one.
  struct FirstPaint : QObject {
    std::optional<bool> fullScreen;
    std::optional<bool> above;
    bool eventFilter(QObject* o, QEvent* e) override {
      auto* w = static_cast<QWidget*>(o);
      if (e->type() == QEvent::Paint && !fullScreen) {
        fullScreen = w->isFullScreen();
        above = bool(w->windowFlags() & Qt::WindowStaysOnTopHint);
      }
      return false;
    }
  } firstPaint;
  window.installEventFilter(&firstPaint);
  lock();
  window.removeEventFilter(&firstPaint);
  EXPECT_EQ(firstPaint.fullScreen, false) << "full screen before the window was up";
  EXPECT_EQ(firstPaint.above, true) << "the above state only after full screen";
  EXPECT_EQ(desktop.calls, std::vector<std::string>{"screenSaverRunning 1"});
  EXPECT_EQ(window.windowFlags() & lockFlags, lockFlags);
  expectCoversTheScreen();

  desktop.calls.clear();
  setFullscreenLock(&window, false);
  QApplication::processEvents();
  EXPECT_EQ(desktop.calls, std::vector<std::string>{"screenSaverRunning 0"});
  EXPECT_EQ(window.windowFlags() & lockFlags, Qt::WindowFlags());
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_TRUE(window.isVisible());
}

TEST_F(FullscreenLockTest, GivingUpTheAboveStateKeepsTheWindowUpAndFullScreen) {
  window.show();
  lock();
  HideCounter counter;
  window.installEventFilter(&counter);
  desktop.calls.clear();

  // A window taken down and shown again would come back in front of the one it should let in.
  for (bool above : {false, true}) {
    setAboveAll(&window, above);
    QApplication::processEvents();
    EXPECT_EQ(bool(window.windowFlags() & Qt::WindowStaysOnTopHint), above);
    ASSERT_TRUE(window.windowHandle());
    EXPECT_EQ(bool(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint), above) << "the native window";
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    expectCoversTheScreen();
  }
  EXPECT_EQ(counter.hides, 0);
  EXPECT_TRUE(desktop.calls.empty());
  window.removeEventFilter(&counter);
}

// The window tests run on the offscreen platform, and an X server may still be reachable (the suite
// runs under a virtual display): the real display layer must leave it alone.
TEST(RealDisplayLayer, OffscreenMenuNeverTouchesAnXDisplay) {
  const QByteArray saved = qgetenv("DISPLAY");
  qputenv("DISPLAY", ":0");
  EXPECT_FALSE(platform::onXDisplay());

  // No display at all: every answer is "nothing", and nothing crashes.
  qunsetenv("DISPLAY");
  platform::XrandrDisplayModes modes;
  std::string error;
  EXPECT_FALSE(modes.modeAt(0));
  EXPECT_FALSE(modes.current(error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(modes.set({1024, 768, 32, 60}));
  platform::X11Desktop desktop;
  desktop.setScreenSaverRunning(true);

  if (saved.isNull()) {
    qunsetenv("DISPLAY");
  } else {
    qputenv("DISPLAY", saved);
  }
}

}  // namespace

// On a platform other than X (the window tests' offscreen one, as Wayland's) the mode is the
// compositor's: the real display layer says so, with the platform's name, instead of failing.
TEST(RealDisplayLayer, OnAnotherQtPlatformTheModeIsNotOurs) {
  platform::XrandrDisplayModes modes;
  std::string why;
  EXPECT_FALSE(modes.switchable(why));
  EXPECT_NE(why.find("offscreen"), std::string::npos) << why;
}
