/*
 * Checks a strip of square pictures by its header at load time and cuts it into pixmaps at the
 * first request for a valid index. Until then the encoded bytes stay in memory, so later changes
 * to the file have no effect.
 */
#include "pictureList.h"

#include <QBuffer>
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

  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    error = path + ": " + file.errorString().toStdString();
    return false;
  }
  QByteArray data = file.readAll();
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QSize dims = reader.canRead() ? reader.size() : QSize();
  if (!dims.isValid()) {
    error = path + " is not a picture we can read (" + reader.errorString().toStdString() + ")";
    return false;
  }
  const int side = dims.height();
  // A 256 x 64 strip passes and gives 4 pictures; 200 x 64 fails, since 200 % 64 is 8. Testing
  // side first keeps the modulo from dividing by zero.
  if (side <= 0 || dims.width() < side || dims.width() % side != 0) {
    error = path + " is " + std::to_string(dims.width()) + " x " + std::to_string(side) +
            " pixels: a picture list must be a row of squares, its width a multiple of its height";
    return false;
  }

  // The members are filled only after every check has passed, so an early return leaves the list
  // cleared.
  data_ = std::move(data);
  count_ = dims.width() / side;
  size_ = QSize(side, side);
  return true;
}

void PictureList::decode() const {
  if (decoded_) return;
  // Set before the attempt, so a damaged strip is tried once and not at every request.
  decoded_ = true;
  QBuffer buffer(&data_);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QImage strip = reader.read();
  // A file whose picture turns out damaged past its header shows nothing, like a missing picture.
  if (strip.width() == size_.width() * count_ && strip.height() == size_.height()) {
    const int side = size_.height();
    pictures_.reserve(static_cast<size_t>(count_));
    for (int i = 0; i < count_; ++i) pictures_.push_back(QPixmap::fromImage(strip.copy(i * side, 0, side, side)));
  }
  data_.clear();
}

QPixmap PictureList::picture(int index) const {
  if (index < 0 || index >= count()) return QPixmap();
  decode();
  // After a failed decode count_ is still positive while pictures_ is empty, hence this second
  // range test.
  return static_cast<size_t>(index) < pictures_.size() ? pictures_[static_cast<size_t>(index)] : QPixmap();
}

void PictureList::clear() {
  data_.clear();
  count_ = 0;
  size_ = QSize();
  pictures_.clear();
  decoded_ = false;
}
