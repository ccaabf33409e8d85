// Start-up pictures as the display shows them. The splash: a step repaints only what its bar gained,
// so what reaches the display must still be the whole bar at every step, and the hidden splash, which
// gives back its picture and its window, must come back whole when it is shown once more. A picture
// of a window that may never open is read only when the window first shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>

#include "kit/widgets.h"
#include "shell/skinLoad.h"
#include "testSupport.h"

namespace {

const QRect barArea(0, 375, 449, 16);

// The window's last frame as it went to the display, not a fresh rendering of it.
QImage onDisplay(QWidget* window, const QRect& area) {
  QCoreApplication::processEvents();
  return window->screen()->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The bar drawn whole, as a first frame draws it.
QImage drawnWhole(QWidget* bar) {
  return bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct Run {
  const char* what;
  int maximum;
  int steps;
};

class SplashBar : public ::testing::TestWithParam<Run> {};

TEST_P(SplashBar, TheDisplayShowsTheWholeBarAfterEveryStep) {
  TempProgramFolder folder;  // no splash picture: only the bar to look at
  TFRM_skinLoad splash;
  auto* bar = splash.findChild<QWidget*>("PGB_progress");
  ASSERT_NE(bar, nullptr);
  splash.setProgressMax(GetParam().maximum);
  ASSERT_EQ(onDisplay(&splash, barArea), drawnWhole(bar));
  for (int step = 1; step <= GetParam().steps; ++step) {
    splash.progressStep();
    ASSERT_EQ(onDisplay(&splash, barArea), drawnWhole(bar)) << "after step " << step;
  }
  // Starting over empties the bar again on the display.
  splash.setProgressMax(GetParam().maximum);
  EXPECT_EQ(onDisplay(&splash, barArea), drawnWhole(bar));
}

INSTANTIATE_TEST_SUITE_P(Runs, SplashBar,
                         ::testing::Values(Run{"the start's 29 steps", 29, 29},
                                           Run{"a few wide steps", 3, 3},
                                           // Most steps add less than a pixel to the bar.
                                           Run{"steps narrower than a pixel", 1000, 40},
                                           Run{"steps past the maximum", 5, 8}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(SplashPicture, IsGivenBackWhileHiddenAndShownAgainWhenTheSplashComesBack) {
  TempProgramFolder folder;
  folder.write("menu/.keep", "");
  QImage picture(450, 375, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 40));
  ASSERT_TRUE(picture.save(QString::fromStdString(folder.path("menu/splash.bmp")), "BMP"));

  TFRM_skinLoad splash;
  auto* image = splash.findChild<QLabel*>("Image1");
  ASSERT_NE(image, nullptr);
  const QRect pictureArea(10, 10, 20, 20);
  QImage red(pictureArea.size(), QImage::Format_RGB32);
  red.fill(QColor(200, 40, 40));
  ASSERT_EQ(onDisplay(&splash, pictureArea), red);

  splash.hide();
  EXPECT_TRUE(image->pixmap().isNull());
  splash.releaseWhileHidden();
  EXPECT_FALSE(splash.testAttribute(Qt::WA_WState_Created));

  splash.show();
  EXPECT_EQ(onDisplay(&splash, pictureArea), red);
  EXPECT_EQ(image->pixmap().size(), picture.size());
  splash.hide();
}

TEST(PictureAtFirstShow, IsShownWhenItsWindowFirstShows) {
  TempProgramFolder folder;
  folder.write("menu/.keep", "");
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(QColor(30, 160, 60));
  const QString file = QString::fromStdString(folder.path("menu/picture.png"));
  ASSERT_TRUE(picture.save(file, "PNG"));
  const QRect area(0, 0, 40, 20);

  QWidget shownLater;  // a window that has not opened yet, as the credits at start-up
  shownLater.resize(40, 20);
  auto* box = new BackgroundPicture(&shownLater);
  box->setFixedSize(40, 20);
  box->loadAtFirstShow(file);
  QCoreApplication::processEvents();
  EXPECT_TRUE(box->pixmap().isNull());
  shownLater.show();
  EXPECT_EQ(onDisplay(&shownLater, area), picture);
}

}  // namespace
