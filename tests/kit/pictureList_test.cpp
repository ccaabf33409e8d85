#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include "kit/pictureList.h"
#include "testSupport.h"

namespace {

const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// A strip of n squares of the given side, each filled with its own colour, as the bytes of a file.
std::string strip(int n, int side, int height, const char* format) {
  QImage img(n * side, height, QImage::Format_RGB32);
  for (int i = 0; i < n; ++i) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < side; ++x) img.setPixelColor(i * side + x, y, colours[i % 4]);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, format);
  return bytes.toStdString();
}

TEST(PictureList, CutsTheStripIntoSquaresInOrder) {
  TempProgramFolder folder;
  // The content decides the format: a bitmap named .gfx loads like a PNG does.
  for (const char* format : {"PNG", "BMP"}) {
    SCOPED_TRACE(format);
    folder.write("menu/ship.gfx", strip(3, 16, 16, format));
    PictureList list;
    std::string error;
    ASSERT_TRUE(list.loadFromFile(folder.path("menu/ship.gfx"), error)) << error;
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.pictureSize(), QSize(16, 16));
    for (int i = 0; i < 3; ++i) {
      const QImage picture = list.picture(i).toImage();
      EXPECT_EQ(picture.size(), QSize(16, 16));
      EXPECT_EQ(picture.pixelColor(0, 0), colours[i]);
      EXPECT_EQ(picture.pixelColor(15, 15), colours[i]);
    }
    EXPECT_TRUE(list.picture(3).isNull());
    EXPECT_TRUE(list.picture(-1).isNull());
  }
}

TEST(PictureList, RefusesWhatIsNotAStripOfSquares) {
  struct Case {
    const char* name;
    std::string bytes;
    bool write;  // false: no file at all
    const char* reason;  // a word the error must hold
  };
  const Case cases[] = {
      {"missing file", "", false, "does not exist"},
      {"text, not a picture", "[avatar]\r\n1=ace\r\n", true, "not a picture"},
      {"empty file", "", true, "not a picture"},
      {"width not a multiple of the height", strip(1, 40, 16, "PNG"), true, "multiple"},
      {"narrower than high", strip(1, 16, 32, "PNG"), true, "multiple"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgramFolder folder;
    folder.write("menu/good.gfx", strip(2, 8, 8, "PNG"));
    if (c.write) folder.write("menu/bad.gfx", c.bytes);
    PictureList list;
    std::string error;
    ASSERT_TRUE(list.loadFromFile(folder.path("menu/good.gfx"), error));
    EXPECT_FALSE(list.loadFromFile(folder.path("menu/bad.gfx"), error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A failed load leaves nothing of the list it replaced.
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.picture(0).isNull());
    EXPECT_FALSE(list.pictureSize().isValid());
  }
}

}  // namespace
