#include "desktop.h"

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

void FakeDesktop::setScreenSaverRunning(bool running) {
  calls.push_back(std::string("screenSaverRunning ") + (running ? "1" : "0"));
  screenSaverRunning = running;
}

}  // namespace platform
