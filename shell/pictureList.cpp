/*
 * Cuts one image strip into equal square pixmaps held in memory. loadFromFile empties the list
 * before its first check and fills it after the last one, so no picture of an earlier file
 * outlives a failed load. picture then hands them out by position, counted from 0.
 */
#include "pictureList.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

bool PictureList::loadFromFile(const std::string& path, std::string& error) {
  clear();
  const QString name = QFile::decodeName(path.c_str());
  const QFileInfo info(name);
  if (!info.exists()) {
    error = "the file " + path + " does not exist";
    return false;
  }
  if (!info.isFile()) {
    error = path + " is not a file";
    return false;
  }

  QImageReader reader(name);
  reader.setDecideFormatFromContent(true);
  const QImage strip = reader.read();
  if (strip.isNull()) {
    error = path + " is not a picture we can read (" + reader.errorString().toStdString() + ")";
    return false;
  }
  const int side = strip.height();
  // A 96 x 32 strip passes and gives three pictures; 100 x 32 fails, as 4 columns are left over.
  // Testing side first keeps the remainder from dividing by zero.
  if (side <= 0 || strip.width() < side || strip.width() % side != 0) {
    error = path + " is " + std::to_string(strip.width()) + " x " + std::to_string(side) +
            " pixels: a picture list must be a row of squares, its width a multiple of its height";
    return false;
  }

  const int n = strip.width() / side;
  pictures_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) pictures_.push_back(QPixmap::fromImage(strip.copy(i * side, 0, side, side)));
  size_ = QSize(side, side);
  return true;
}

QPixmap PictureList::picture(int index) const {
  if (index < 0 || index >= count()) return QPixmap();
  return pictures_[static_cast<size_t>(index)];
}

void PictureList::clear() {
  pictures_.clear();
  size_ = QSize();
}
