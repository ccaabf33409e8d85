/*
 * Reads a picture on a worker thread and, if asked, scales it there once its size is known. start
 * launches the worker, scaleTo hands it the size through a promise, and take waits for the result
 * and drops the job, so a second take gives a null image.
 */
#include "pictureLoad.h"

#include <QImageReader>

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
    // Without scaling no promise was tied to this future, so the picture goes back as read.
    if (!size.valid()) return r;
    try {
      const QSize target = size.get();
      if (target.isValid() && !target.isEmpty() && target != r.image.size()) {
        r.image = r.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      }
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

QImage PictureLoad::take(QSize size, QString* error) {
  if (!job_) return {};
  // Must come before get(): a worker still waiting for its size would never finish.
  scaleTo(size);
  Result r = job_->result.get();
  job_.reset();
  if (error) *error = r.error;
  return std::move(r.image);
}
