#pragma once
#include <string>
#include <vector>

#include <QByteArray>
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

  int count() const { return count_; }
  // A null pixmap when index is out of range, so a bad number shows nothing rather than failing.
  QPixmap picture(int index) const;
  QSize pictureSize() const { return size_; }
  void clear();

 private:
  // The file is checked when it is loaded but decoded when a picture is first asked for: most lists
  // are not shown at all while the menu starts.
  void decode() const;

  mutable QByteArray data_;
  int count_ = 0;
  QSize size_;
  mutable std::vector<QPixmap> pictures_;
  mutable bool decoded_ = false;
};
