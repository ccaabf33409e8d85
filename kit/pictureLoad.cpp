#include "pictureLoad.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <cstdint>

namespace {

uint32_t le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The size in a bitmap's file and info headers; invalid for anything but a plain, sound bitmap header.
QSize bitmapHeaderSize(const QString& file) {
  QFile f(file);
  unsigned char h[30];
  if (!f.open(QIODevice::ReadOnly)) return {};
  const qint64 got = f.read(reinterpret_cast<char*>(h), sizeof h);
  if (got < 26 || h[0] != 'B' || h[1] != 'M') return {};
  const uint32_t infoBytes = le(h + 14, 4);
  qint64 width = 0;
  qint64 height = 0;
  uint32_t bits = 0;
  if (infoBytes == 12) {  // the old core header: 16-bit sides
    width = le(h + 18, 2);
    height = le(h + 20, 2);
    bits = le(h + 24, 2);
  } else if (infoBytes >= 40 && infoBytes <= 124 && got == 30) {
    width = int32_t(le(h + 18, 4));
    height = int32_t(le(h + 22, 4));
    if (height < 0) height = -height;  // stored top down
    bits = le(h + 28, 2);
  } else {
    return {};
  }
  const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  // Anything out of the ordinary is for QImageReader to judge.
  if (!knownDepth || width <= 0 || height <= 0 || width > 32767 || height > 32767) return {};
  return QSize(int(width), int(height));
}

}  // namespace

QSize pictureSizeOf(const QString& file) {
  const QSize size = bitmapHeaderSize(file);
  return size.isValid() ? size : QImageReader(file).size();
}

PictureLoad::~PictureLoad() {
  if (job_ && !job_->sizeGiven) job_->size = {};  // breaks the promise: the worker stops waiting
}

PictureLoad PictureLoad::start(const QString& file, bool scaled) {
  PictureLoad load;
  load.job_ = std::make_unique<Job>();
  std::future<QSize> size;
  if (scaled) {
    size = load.job_->size.get_future();
  } else {
    load.job_->sizeGiven = true;
  }
  load.job_->result = std::async(std::launch::async, [file, size = std::move(size)]() mutable {
    Result r;
    QImageReader reader(file);
    if (!reader.read(&r.image)) {
      r.error = reader.errorString();
      return r;
    }
    r.own = r.image.size();
    if (!size.valid()) return r;
    try {
      r.image = stretched(r.image, keptSize(r.own, size.get()));
    } catch (const std::future_error&) {
      // Nobody will show it any more.
      r.image = QImage();
    }
    return r;
  });
  return load;
}

void PictureLoad::scaleTo(QSize size) {
  if (!job_ || job_->sizeGiven) return;
  job_->sizeGiven = true;
  job_->size.set_value(size);
}

QImage PictureLoad::take(QSize size, QString* error, QSize* ownSize) {
  if (!job_) return {};
  scaleTo(size);
  Result r = job_->result.get();
  job_.reset();
  if (error) *error = r.error;
  if (ownSize) *ownSize = r.own;
  return std::move(r.image);
}

QSize PictureLoad::keptSize(QSize own, QSize box) {
  return box.isValid() && !box.isEmpty() ? box : own;
}

QImage PictureLoad::stretched(const QImage& image, QSize size) {
  if (image.size() == size) return image;
  // Made smaller, every pixel of the picture counts towards one of the copy: an average. Made larger,
  // each pixel of the copy blends the four nearest of the picture, as a smooth painter stretches; done
  // here rather than through QImage::scaled, which would also hand the rows out to Qt's pool of
  // threads, a dozen of them woken for a few milliseconds of work.
  if (size.width() <= image.width() && size.height() <= image.height()) {
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QImage copy(size, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (copy.isNull()) return {};
  copy.fill(Qt::transparent);
  QPainter painter(&copy);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(copy.rect(), image);
  return copy;
}
