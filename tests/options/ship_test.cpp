#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "options/ship.h"
#include "shell/gameResoruces.h"
#include "testSupport.h"

namespace {

class ShipDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("language.ini",
                 "[res_varnixNames]\r\n1=Arrow\r\n2=Hornet\r\n3=Anvil\r\n4=Bastion\r\n5=Needle\r\n"
                 "[res_varnixTexts]\r\n2=Light and quick.\r\n5=Nothing is faster.\r\n");
    loadLanguageTables();
    FRM_ship = &dialog;
  }
  void TearDown() override { FRM_ship = nullptr; }
  TempProgramFolder folder;
  TFRM_ship dialog;
};

TEST_F(ShipDialog, BuildsNothingBeforeItFirstOpens) {
  EXPECT_TRUE(dialog.ships.empty());
  EXPECT_EQ(dialog.CBO_choose->count(), 0);
}

TEST_F(ShipDialog, OpensOnTheCurrentCraftWithItsBarsHandlingLowest) {
  dialog.currentShip = 5;
  dialog.prepare();
  EXPECT_EQ(dialog.CBO_choose->count(), 5);
  EXPECT_EQ(dialog.CBO_choose->currentText(), "Needle");
  // Added handling, armor, accel, speed: the armor bar of craft 5 is empty, its speed bar full.
  EXPECT_EQ(dialog.Chart->values(), (std::vector<int>{3, 0, 4, 5}));
  EXPECT_EQ(dialog.Chart->background(), QColor(145, 146, 159));
  EXPECT_EQ(dialog.MMO_ship->toPlainText(), "Nothing is faster.");
  EXPECT_EQ(dialog.currentShip, 5);

  // Browsing shows the other craft at once and makes it current.
  dialog.CBO_choose->setCurrentIndex(1);
  EXPECT_EQ(dialog.Chart->values(), (std::vector<int>{3, 1, 3, 4}));
  EXPECT_EQ(dialog.MMO_ship->toPlainText(), "Light and quick.");
  EXPECT_EQ(dialog.currentShip, 2);
}

// Where the bars of a painted chart are: for each of the four slots from the top, the rows the bar
// covers at a column well inside it and its length along its middle row.
struct PaintedBar {
  int thickness = 0;
  int length = 0;
  int middleRow = -1;
};

TEST_F(ShipDialog, ChartPaintsBarsOfThreeQuartersOfTheirSlotAlongTheFiveStepAxis) {
  dialog.currentShip = 5;
  dialog.prepare();
  const QSize size(200, 96);  // slots of 24 pixels, a value step of 40
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  dialog.Chart->paintChart(painter, image.rect());
  painter.end();

  const QColor background(145, 146, 159);
  const int slot = size.height() / 4;
  std::vector<PaintedBar> bars(4);
  for (int s = 0; s < 4; ++s) {
    for (int y = s * slot; y < (s + 1) * slot; ++y) {
      if (image.pixelColor(10, y) != background) {
        if (bars[s].thickness == 0) bars[s].middleRow = y;
        ++bars[s].thickness;
      }
    }
    if (bars[s].thickness == 0) continue;
    bars[s].middleRow += bars[s].thickness / 2;
    for (int x = 0; x < size.width(); ++x) {
      if (image.pixelColor(x, bars[s].middleRow) != background) ++bars[s].length;
    }
  }
  // From the top: speed 5, accel 4, armor 0, handling 3.
  EXPECT_EQ(bars[0].thickness, 18);
  EXPECT_EQ(bars[0].length, 200);
  EXPECT_EQ(bars[1].length, 160);
  EXPECT_EQ(bars[2].thickness, 0) << "the empty armor bar paints nothing";
  EXPECT_EQ(bars[3].thickness, 18);
  EXPECT_EQ(bars[3].length, 120);

  // Inside, the bar colour; a 2-pixel outline all round.
  const QColor fill(64, 128, 128), outline(46, 90, 90);
  const int y = bars[3].middleRow;
  EXPECT_EQ(image.pixelColor(60, y), fill);
  EXPECT_EQ(image.pixelColor(0, y), outline);
  EXPECT_EQ(image.pixelColor(1, y), outline);
  EXPECT_EQ(image.pixelColor(2, y), fill);
  EXPECT_EQ(image.pixelColor(118, y), outline);
  EXPECT_EQ(image.pixelColor(119, y), outline);
  EXPECT_EQ(image.pixelColor(117, y), fill);
  const int top = y - bars[3].thickness / 2;
  EXPECT_EQ(image.pixelColor(60, top), outline);
  EXPECT_EQ(image.pixelColor(60, top + 1), outline);
  EXPECT_EQ(image.pixelColor(60, top + 2), fill);
}

TEST_F(ShipDialog, OnlyOkKeepsTheCraftBrowsedTo) {
  struct Case {
    const char* how;
    std::function<void(TFRM_ship&)> close;
    int returned;
  } cases[] = {
      {"Cancel", [](TFRM_ship& d) { d.BTN_cancle->click(); }, 4},
      {"Esc", [](TFRM_ship& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 4},
      {"Ok", [](TFRM_ship& d) { d.BTN_ok->click(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    dialog.currentShip = 5;
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ran = dialog.isVisible();
      dialog.CBO_choose->setCurrentIndex(1);  // craft 2
      c.close(dialog);
    });
    EXPECT_EQ(showShip(), c.returned);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialog.currentShip, c.returned + 1);
  }
}

}  // namespace
