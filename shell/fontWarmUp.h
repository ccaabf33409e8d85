#pragma once
#include <thread>

// The font database (the system's font settings, the caches of every installed font, and Qt's table
// of them) is filled when a window first measures a text: on the UI thread, in the middle of making
// the main window, about a tenth of the way to the first frame. Filled on a thread of its own while
// the splash is made, it is ready when the main window asks; Qt's font database takes a lock of its
// own, so the UI thread at worst waits for what is left. Made once the application exists, as the
// database belongs to its display connection, and not sooner: both would read files and map memory
// at once, and the connection would wait as long as the fonts gain.
class FontDatabaseWarmUp {
 public:
  FontDatabaseWarmUp();
  // Waits for the thread: it never outlives the application.
  ~FontDatabaseWarmUp();
  FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
  FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

 private:
  std::thread thread_;
};
