#pragma once
#include <string>

// The desktop around the menu. The menu keeps the task bar out of the way with its own window alone
// (full screen and above all others, which window managers draw over their panels and which ends
// with the window), so nothing of the desktop is ever written: not the work area, not another
// program's window. What is left here is the screen-saver-running signal.
#include "platform/scopedInstall.h"

namespace platform {

class Desktop {
 public:
  virtual ~Desktop();
  // Tells the system that a screen saver runs (where it has such a signal, it blocks task switching).
  virtual void setScreenSaverRunning(bool running) = 0;
};

// The X desktop: it has no such signal, so there is nothing to send.
class X11Desktop : public Desktop {
 public:
  void setScreenSaverRunning(bool running) override;
};

// The desktop in use. Until one is installed, the X one.
Desktop& systemDesktop();
// Installs d (not owned; null restores the real one) and returns the installed one it replaced (null
// when that was the real one).
Desktop* setSystemDesktop(Desktop* d);

// Installs a desktop for the lifetime of a scope (tests).
using ScopedDesktop = ScopedInstall<Desktop, setSystemDesktop>;

// What the environment says about the desktop session the menu starts in.
struct SessionEnvironment {
  std::string sessionType;     // XDG_SESSION_TYPE
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string display;         // DISPLAY
  std::string qpaPlatform;     // QT_QPA_PLATFORM, the player's own choice
};
SessionEnvironment sessionEnvironment();

// The Qt platform the menu runs on in that session: the player's own QT_QPA_PLATFORM whenever it is
// set; on a Wayland session, X through Xwayland when it is there ("xcb"), else Wayland itself
// ("wayland"); anywhere else "" (Qt's own choice, X).
std::string menuQtPlatform(const SessionEnvironment& env);

}  // namespace platform
