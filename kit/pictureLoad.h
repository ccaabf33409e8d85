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
// the windows instead of holding up the first frame. A picture shown smaller than its own size is
// scaled down there too, once the size is known, and only the smaller copy is kept; one shown larger is
// kept at its own size, fewer bytes than the enlarged copy, for its shower to stretch when it paints.
class PictureLoad {
 public:
  PictureLoad() = default;
  PictureLoad(PictureLoad&&) = default;
  PictureLoad& operator=(PictureLoad&&) = default;
  ~PictureLoad();

  // Starts decoding file. With scaled, a picture larger than the size given by scaleTo (or at take,
  // when no size was given by then) in either direction is kept only at that size; without, and for a
  // picture that fits, at its own size.
  static PictureLoad start(const QString& file, bool scaled);

  bool isPending() const { return job_ != nullptr; }
  // The size to smooth-scale a larger picture down to; the first size given counts.
  void scaleTo(QSize size);
  // Waits for the picture and ends the load. A null image, with the reason in error, when the file
  // could not be read or decoded. ownSize, when given, learns the file's own size.
  QImage take(QSize size, QString* error = nullptr, QSize* ownSize = nullptr);
  // The size a picture of size own is kept at when shown in a box of size box.
  static QSize keptSize(QSize own, QSize box);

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
