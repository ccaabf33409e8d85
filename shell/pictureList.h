#pragma once
#include <string>
#include <vector>

#include <QPixmap>
#include <QSize>

// A picture list: the avatars, craft, levels and medals the windows show by number. On disk a list is
// one PNG image holding its pictures side by side as squares, so the picture size is the image's
// height and the count is its width divided by its height. The content decides the format, whatever
// the file is called (the lists are named *.gfx).
class PictureList {
 public:
  // Replaces the list with the pictures of the file. On failure the list is empty and error says why
  // in words a person can act on.
  bool loadFromFile(const std::string& path, std::string& error);

  int count() const { return static_cast<int>(pictures_.size()); }
  // A null pixmap when index is out of range, so a bad number shows nothing rather than failing.
  QPixmap picture(int index) const;
  QSize pictureSize() const { return size_; }
  void clear();

 private:
  std::vector<QPixmap> pictures_;
  QSize size_;
};
