#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <string>

#include "kit/pictureLoad.h"

namespace {

void putLe(QByteArray& out, int at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = char((v >> (8 * i)) & 0xff);
}

// A bitmap's headers and nothing more: the size is read from them alone.
QByteArray infoHeader(int32_t width, int32_t height, int bits, uint32_t infoBytes = 40) {
  QByteArray b(14 + 40, '\0');
  b[0] = 'B';
  b[1] = 'M';
  putLe(b, 14, infoBytes, 4);
  putLe(b, 18, uint32_t(width), 4);
  putLe(b, 22, uint32_t(height), 4);
  putLe(b, 26, 1, 2);
  putLe(b, 28, uint32_t(bits), 2);
  return b;
}

QByteArray coreHeader(int width, int height, int bits) {
  QByteArray b(14 + 12, '\0');
  b[0] = 'B';
  b[1] = 'M';
  putLe(b, 14, 12, 4);
  putLe(b, 18, uint32_t(width), 2);
  putLe(b, 20, uint32_t(height), 2);
  putLe(b, 22, 1, 2);
  putLe(b, 24, uint32_t(bits), 2);
  return b;
}

QByteArray encoded(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

TEST(PictureSize, IsReadFromTheHeaderOrLeftToTheImageReader) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QSize expected;
  } cases[] = {
      {"a bitmap as Qt writes it", encoded(450, 375, "BMP"), {450, 375}},
      {"an info header", infoHeader(640, 480, 24), {640, 480}},
      {"a bitmap stored top down", infoHeader(5, -4, 32), {5, 4}},
      {"a version 5 header", infoHeader(7, 3, 8, 124), {7, 3}},
      {"the old core header", coreHeader(3, 2, 24), {3, 2}},
      {"another format goes to the reader", encoded(7, 9, "PNG"), {7, 9}},
      {"a bitmap cut short", QByteArray("BM\0\0\0\0\0\0", 8), {}},
      {"a depth no bitmap has", infoHeader(5, 5, 7), {}},
      {"no sides", infoHeader(0, 5, 24), {}},
      {"not a picture", QByteArray("plain words, twenty-six or more"), {}},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath("picture.bmp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    f.close();
    EXPECT_EQ(pictureSizeOf(path), c.expected);
  }
  EXPECT_FALSE(pictureSizeOf(dir.filePath("missing.bmp")).isValid());
}

}  // namespace

// A picture is stretched smoothly both ways: made larger, the copy blends neighbouring pixels where a
// plain pixel copy would show blocks; made smaller, it averages them where sampling would keep one.
TEST(PictureStretch, LargerBlendsNeighboursAndSmallerAveragesThem) {
  // Columns red, red, blue, blue: the middle of a larger copy lies between a red and a blue pixel.
  QImage halves(4, 4, QImage::Format_RGB32);
  // Columns red, blue, red, blue: every pixel of a half-width copy covers one of each.
  QImage stripes(4, 4, QImage::Format_RGB32);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) {
      halves.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
      stripes.setPixel(x, y, x % 2 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
  }
  const QImage larger = PictureLoad::stretched(halves, QSize(16, 8));
  ASSERT_EQ(larger.size(), QSize(16, 8));
  EXPECT_EQ(larger.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(larger.pixel(15, 7), qRgb(0, 0, 255));
  EXPECT_GT(qRed(larger.pixel(8, 4)), 0);
  EXPECT_GT(qBlue(larger.pixel(8, 4)), 0);

  const QImage smaller = PictureLoad::stretched(stripes, QSize(2, 2));
  ASSERT_EQ(smaller.size(), QSize(2, 2));
  for (int x = 0; x < 2; ++x) {
    EXPECT_NEAR(qRed(smaller.pixel(x, 0)), 128, 2) << x;
    EXPECT_NEAR(qBlue(smaller.pixel(x, 0)), 128, 2) << x;
  }
  EXPECT_EQ(PictureLoad::stretched(halves, halves.size()), halves);
}
