#pragma once
#include <optional>
#include <string>
#include <vector>

// The desktop around the menu: the task bar, the work area that maximised windows fill, and the
// screen-saver-running signal. The real one uses the window manager's dock windows and work area on
// X (EWMH); where there are none, there is no task bar window and every task bar step does nothing.
#include "platform/scopedInstall.h"

namespace platform {

// Edges in screen pixels; right and bottom lie just outside, as with a work area.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

class Desktop {
 public:
  virtual ~Desktop();
  // Where the task bar is; nullopt when there is no task bar window.
  virtual std::optional<Rect> taskbarRect() = 0;
  virtual void setTaskbarVisible(bool visible) = 0;
  // Whether the task bar takes mouse and keyboard input.
  virtual void setTaskbarEnabled(bool enabled) = 0;
  virtual Size screenSize() = 0;
  // Sets the desktop's work area and tells every window of the change.
  virtual void setWorkArea(const Rect& area) = 0;
  // Tells the system that a screen saver runs (where it has such a signal, it blocks task switching).
  virtual void setScreenSaverRunning(bool running) = 0;
};

// The X desktop (EWMH). The task bar is the window manager's dock windows: all of them are hidden,
// shown, disabled and enabled together, and the largest gives the task bar's place.
class X11Desktop : public Desktop {
 public:
  std::optional<Rect> taskbarRect() override;
  void setTaskbarVisible(bool visible) override;
  void setTaskbarEnabled(bool enabled) override;
  Size screenSize() override;
  void setWorkArea(const Rect& area) override;
  void setScreenSaverRunning(bool running) override;

 private:
  // Docks we hid: once unmapped, the window manager may forget them, so showing goes by this list.
  std::vector<unsigned long> hidden_;
};

// The desktop in use. Until one is installed, the X one.
Desktop& systemDesktop();
// Installs d (not owned; null restores the real one) and returns the installed one it replaced (null
// when that was the real one).
Desktop* setSystemDesktop(Desktop* d);

// A desktop of the test's choosing; records every call in order, as text ("taskbarVisible 0", ...).
class FakeDesktop : public Desktop {
 public:
  std::optional<Rect> taskbarRect() override;
  void setTaskbarVisible(bool visible) override;
  void setTaskbarEnabled(bool enabled) override;
  Size screenSize() override;
  void setWorkArea(const Rect& area) override;
  void setScreenSaverRunning(bool running) override;

  std::optional<Rect> taskbar;  // nullopt: no task bar window
  Size screen{1280, 1024};
  bool taskbarVisible = true;
  bool taskbarEnabled = true;
  bool screenSaverRunning = false;
  std::optional<Rect> workArea;
  std::vector<std::string> calls;
};

// Installs a desktop for the lifetime of a scope (tests).
using ScopedDesktop = ScopedInstall<Desktop, setSystemDesktop>;

}  // namespace platform
