/*
 * Tests the player colour dialog, in which palette swatches, three number edits and a random
 * button all set one shown colour. Calling prepare sets the starting colour and, the first time,
 * builds the palette, so no swatch may be touched before it. showPlayerColor runs the dialog
 * through the global FRM_playerColor and returns the shown colour once it closes.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "options/options_color.h"

namespace {

class ColorDialog : public ::testing::Test {
 protected:
  void SetUp() override { FRM_playerColor = &dialog; }
  // The dialog is a member of the fixture, so the global pointer is cleared before the dialog is
  // destroyed.
  void TearDown() override { FRM_playerColor = nullptr; }
  QColor edits() const { return QColor(dialog.STE_red->value(), dialog.STE_green->value(), dialog.STE_blue->value()); }
  TFRM_playerColor dialog;
};

TEST_F(ColorDialog, PaletteIsBuiltAtTheFirstOpeningFourteenToARow) {
  EXPECT_TRUE(dialog.palette.empty());
  dialog.prepare(190, 52, 28);
  ASSERT_EQ(dialog.palette.size(), 70u);
  EXPECT_EQ(dialog.SHP_color->color(), QColor(190, 52, 28));

  // Swatches are 32 pixels wide and start 35 apart, from (8, 24). Index 69 is column 13 (69 % 14)
  // in row 4 (69 / 14), which puts it at (463, 164).
  struct Case {
    size_t index;
    QColor color;
    QRect place;  // inside GRP_def
  } cases[] = {
      {0, QColor(252, 231, 128), QRect(8, 24, 32, 32)},
      {13, QColor(255, 137, 151), QRect(8 + 13 * 35, 24, 32, 32)},
      {14, QColor(8, 68, 58), QRect(8, 24 + 35, 32, 32)},  // row 2, first
      {69, QColor(255, 255, 255), QRect(8 + 13 * 35, 24 + 4 * 35, 32, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const PaletteColor& entry = dialog.palette[c.index];
    EXPECT_EQ(QColor(entry.red, entry.green, entry.blue), c.color);
    EXPECT_EQ(entry.swatch->color(), c.color);
    EXPECT_EQ(entry.swatch->parentWidget(), dialog.GRP_def);
    EXPECT_EQ(entry.swatch->geometry(), c.place);
  }

  // A second opening keeps the palette it has.
  ColorShape* const first = dialog.palette[0].swatch;
  dialog.prepare(0, 0, 0);
  EXPECT_EQ(dialog.palette.size(), 70u);
  EXPECT_EQ(dialog.palette[0].swatch, first);
}

TEST_F(ColorDialog, PressingASwatchOutlinesItAloneAndTakesItsColour) {
  dialog.prepare(1, 2, 3);
  dialog.show();
  // The second press shows that the earlier choice is undone: after 40 is pressed, swatch 14 must
  // be back to an outline of 1.
  for (size_t pressed : {14u, 40u}) {
    SCOPED_TRACE(pressed);
    QTest::mouseClick(dialog.palette[pressed].swatch, Qt::LeftButton);
    for (size_t k = 0; k < dialog.palette.size(); ++k) {
      EXPECT_EQ(dialog.palette[k].swatch->outlineWidth(), k == pressed ? 4 : 1) << k;
    }
    const QColor expected = dialog.palette[pressed].swatch->color();
    EXPECT_EQ(dialog.SHP_color->color(), expected);
    EXPECT_EQ(edits(), expected);
  }
  // The track edits drive the shown colour.
  dialog.STE_green->setValue(200);
  EXPECT_EQ(dialog.SHP_color->color().green(), 200);
  dialog.STE_blue->setValue(300);  // beyond the edit's range
  EXPECT_EQ(dialog.SHP_color->color().blue(), 255);
}

TEST_F(ColorDialog, RandomDrawsEveryComponentFromZeroTo254) {
  dialog.prepare(255, 255, 255);
  int highest = 0, lowest = 255;
  // These rounds make 9000 draws. If the 255 values are equally likely, the chance of missing 0 or
  // 254 is negligible, so both ends can be checked exactly.
  for (int i = 0; i < 3000; ++i) {
    dialog.BTN_random->click();
    const QColor c = dialog.SHP_color->color();
    ASSERT_EQ(c, edits());
    for (int v : {c.red(), c.green(), c.blue()}) {
      highest = std::max(highest, v);
      lowest = std::min(lowest, v);
    }
  }
  EXPECT_EQ(highest, 254);
  EXPECT_EQ(lowest, 0);
}

TEST_F(ColorDialog, OkAndEscBothGiveBackTheShownColour) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "Ok" : "Esc");
    // showPlayerColor does not return until the dialog closes, so the clicks are queued
    // beforehand. They run once its event loop has started, when the palette exists.
    QTimer::singleShot(0, [&] {
      QTest::mouseClick(dialog.palette[14].swatch, Qt::LeftButton);
      if (ok) {
        dialog.BTN_accept->click();
      } else {
        QTest::keyClick(&dialog, Qt::Key_Escape);
      }
    });
    // Swatch 14 is (8, 68, 58). Esc returns it as well and does not go back to the 10, 20, 30
    // passed in.
    EXPECT_EQ(showPlayerColor(10, 20, 30), QColor(8, 68, 58));
    EXPECT_FALSE(dialog.isVisible());
  }
}

}  // namespace
