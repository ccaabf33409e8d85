#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <future>
#include <memory>

// The size a picture file declares, read without decoding it; invalid when the file cannot tell. A
// Windows bitmap's size is read straight from its header: the first question put to QImageReader
// costs its asker a search of every image-format plug-in, more than a millisecond on the splash's
// way to the screen, and the worker that decodes the picture pays it there instead. Other formats, and
// bitmap headers that look odd, go to QImageReader.
QSize pictureSizeOf(const QString& file);

// A picture file decoded on a worker thread, so that reading and decoding overlap with the creation of
// the windows instead of holding up the first frame. Once the size it is shown at is known, the
// picture is stretched to it there too, and only that copy is kept: a paint then only copies it,
// however often the picture is uncovered, rather than stretching it again on the window's thread.
class PictureLoad {
 public:
  PictureLoad() = default;
  PictureLoad(PictureLoad&&) = default;
  PictureLoad& operator=(PictureLoad&&) = default;
  ~PictureLoad();

  // Starts decoding file. With scaled, the picture is kept only stretched to the size given by scaleTo
  // (or at take, when no size was given by then); without, at its own size.
  static PictureLoad start(const QString& file, bool scaled);

  bool isPending() const { return job_ != nullptr; }
  // The size to stretch the picture to; the first size given counts.
  void scaleTo(QSize size);
  // Waits for the picture and ends the load. A null image, with the reason in error, when the file
  // could not be read or decoded. ownSize, when given, learns the file's own size.
  QImage take(QSize size, QString* error = nullptr, QSize* ownSize = nullptr);
  // The size a picture of size own is kept at when shown in a box of size box.
  static QSize keptSize(QSize own, QSize box);
  // image smooth-stretched to size (returned as it is when it has that size).
  static QImage stretched(const QImage& image, QSize size);

 private:
  struct Result {
    QImage image;
    QString error;
    QSize own;
  };
  struct Job {
    // Declared first, so destroyed last: a worker still waiting for its size learns that none comes
    // before anybody waits for the worker.
    std::future<Result> result;
    std::promise<QSize> size;
    bool sizeGiven = false;
  };
  std::unique_ptr<Job> job_;
};
