#include "screenRes.h"

#include <string>

#include "settings/errorMessages.h"

displayMode ScreenRes::readCurrentMode() {
  std::string error;
  if (std::optional<displayMode> mode = platform::systemDisplayModes().current(error)) {
    currentMode = *mode;
  } else {
    settings::errorLog(settings::err::enumDisplaySettings121, error);
  }
  return currentMode;
}

void ScreenRes::enumDisplayModes() {
  displayModes.clear();
  platform::DisplayModes& driver = platform::systemDisplayModes();
  for (int i = 0;; ++i) {
    std::optional<displayMode> mode = driver.modeAt(i);
    if (!mode) break;
    displayModes.push_back(*mode);
  }
}

void ScreenRes::chooseMenuMode() {
  enumDisplayModes();
  // Rates of 15 Hz and less are never picked: drivers report 0 and 1 for "the default rate".
  int32_t best = 15;
  for (const displayMode& m : displayModes) {
    if (m.width == 1024 && m.height == 768 && m.bits == 32 && m.refresh > best && m.refresh <= 100) best = m.refresh;
  }
  menuMode = {1024, 768, 32, best};
}

bool ScreenRes::setDisplayMode(int32_t width, int32_t height, int32_t bits, int32_t refresh) {
  return platform::systemDisplayModes().set({width, height, bits, refresh});
}

bool ScreenRes::applyMenuMode() {
  if (setDisplayMode(menuMode.width, menuMode.height, menuMode.bits, menuMode.refresh)) return true;
  settings::errorLog(settings::err::setMenuDisplayMode136);
  return false;
}

bool ScreenRes::restoreDisplayMode() {
  if (setDisplayMode(savedMode.width, savedMode.height, savedMode.bits, savedMode.refresh)) return true;
  settings::errorLog(settings::err::setScreenDisplayMode137);
  return false;
}

void ScreenRes::hideTaskbar() {
  platform::Desktop& desktop = platform::systemDesktop();
  if (!desktop.taskbarRect()) return;
  desktop.setTaskbarVisible(false);
  const platform::Size screen = desktop.screenSize();
  desktop.setWorkArea({0, 0, screen.width, screen.height});
}

void ScreenRes::showTaskbar() {
  platform::Desktop& desktop = platform::systemDesktop();
  const std::optional<platform::Rect> bar = desktop.taskbarRect();
  if (!bar) return;
  desktop.setTaskbarVisible(true);
  desktop.setWorkArea(workAreaBeside(*bar, desktop.screenSize()));
}

platform::Rect workAreaBeside(const platform::Rect& taskbar, platform::Size screen) {
  platform::Rect area{0, 0, screen.width, screen.height};
  if (taskbar.right < screen.width) area.left = taskbar.right;     // bar on the left
  if (taskbar.bottom < screen.height) area.top = taskbar.bottom;   // bar at the top
  if (taskbar.left > 0) area.right = taskbar.left;                 // bar on the right
  if (taskbar.top > 0) area.bottom = taskbar.top;                  // bar at the bottom
  return area;
}
