#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <cstdlib>

#include "platform/desktop.h"
#include "platform/displayModes.h"
#include "shell/screenResForm.h"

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

  void expectCoversTheScreen() {
    EXPECT_EQ(window.windowFlags() & lockFlags, lockFlags);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()));
  }
};

TEST_F(FullscreenLockTest, OnLocksTheTaskbarAndCoversTheScreenOffUndoesBoth) {
  desktop.taskbar = platform::Rect{0, 994, 1280, 1024};
  window.setGeometry(100, 100, 300, 200);
  window.show();

  setFullscreenLock(&window, true);
  QApplication::processEvents();
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"taskbarRect", "screenSaverRunning 1", "taskbarEnabled 0",
                                                     "taskbarVisible 0"}));
  expectCoversTheScreen();

  desktop.calls.clear();
  setFullscreenLock(&window, false);
  QApplication::processEvents();
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"taskbarRect", "screenSaverRunning 0", "taskbarEnabled 1",
                                                     "taskbarVisible 1"}));
  EXPECT_EQ(window.windowFlags() & lockFlags, Qt::WindowFlags());
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_TRUE(window.isVisible());
}

TEST_F(FullscreenLockTest, WithoutATaskbarTheWindowStillCoversTheScreen) {
  window.show();
  setFullscreenLock(&window, true);
  QApplication::processEvents();
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"taskbarRect", "screenSaverRunning 1"}));
  expectCoversTheScreen();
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
  EXPECT_FALSE(desktop.taskbarRect());
  desktop.setTaskbarVisible(false);
  desktop.setWorkArea({0, 0, 1024, 768});

  if (saved.isNull()) {
    qunsetenv("DISPLAY");
  } else {
    qputenv("DISPLAY", saved);
  }
}

}  // namespace
