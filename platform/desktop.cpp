#include "desktop.h"

#include <cstdlib>

namespace platform {

Desktop::~Desktop() = default;

void X11Desktop::setScreenSaverRunning(bool) {
  // X has no such signal: the window manager's own task switching keys are not the menu's to block.
}

namespace {
X11Desktop& realDesktop() {
  static X11Desktop real;
  return real;
}
Desktop* installedDesktop = nullptr;
}  // namespace

Desktop& systemDesktop() {
  return installedDesktop ? *installedDesktop : realDesktop();
}

Desktop* setSystemDesktop(Desktop* d) {
  Desktop* previous = installedDesktop;
  installedDesktop = d;
  return previous;
}

SessionEnvironment sessionEnvironment() {
  const auto var = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  return {var("XDG_SESSION_TYPE"), var("WAYLAND_DISPLAY"), var("DISPLAY"), var("QT_QPA_PLATFORM")};
}

std::string menuQtPlatform(const SessionEnvironment& env) {
  if (!env.qpaPlatform.empty()) return env.qpaPlatform;
  // A nested or hand-started compositor sets WAYLAND_DISPLAY without a session type; a session that
  // says it is X stays X, whatever compositor socket is lying around.
  const bool wayland = env.sessionType == "wayland" || (env.sessionType.empty() && !env.waylandDisplay.empty());
  if (!wayland) return "";
  return env.display.empty() ? "wayland" : "xcb";
}

}  // namespace platform
