#pragma once
#include <thread>

namespace platform {

// The system's font configuration (its settings files and the caches of every installed font) is
// read when a window first measures a text: on the UI thread, in the middle of making the main window,
// about a tenth of the way to the first frame. Started once the display is connected, it is read on
// a thread of its own while the splash is made, and the first measure finds it loaded. Loading it
// twice at once is safe: the library keeps whichever finishes first.
class FontConfigurationWarmUp {
 public:
  FontConfigurationWarmUp();
  // Waits for the thread: it never outlives the program's main function.
  ~FontConfigurationWarmUp();
  FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
  FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

 private:
  std::thread thread_;
};

}  // namespace platform
