/*
 * Picks a display mode for the menu, switches to it and later puts the player's mode back, all
 * through platform::systemDisplayModes(). chooseMenuMode has to run before applyMenuMode, and
 * savedMode must hold the player's mode by then. switched_ ties the two switches together:
 * applyMenuMode sets it, and restoreDisplayMode touches the display only while it is set.
 */
#include "screenRes.h"

#include <optional>
#include <string>

#include "settings/errorMessages.h"

bool ScreenRes::modeIsOurs() {
  // An empty ours_ means not asked yet, which differs from a stored false.
  if (!ours_) {
    std::string why;
    ours_ = platform::systemDisplayModes().switchable(why);
    if (!*ours_) settings::errorLog("The menu keeps the desktop's display mode: " + why + ".\r\n");
  }
  return *ours_;
}

displayMode ScreenRes::readCurrentMode() {
  if (!modeIsOurs()) return currentMode;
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
  // With 60, 75 and 120 Hz on offer, best goes from 15 to 60 to 75, and 120 is over the limit.
  for (const displayMode& m : displayModes) {
    if (m.width == 1024 && m.height == 768 && m.bits == 32 && m.refresh > best && m.refresh <= 100) best = m.refresh;
  }
  menuMode = {1024, 768, 32, best};
}

bool ScreenRes::setDisplayMode(int32_t width, int32_t height, int32_t bits, int32_t refresh) {
  return platform::systemDisplayModes().set({width, height, bits, refresh});
}

bool ScreenRes::applyMenuMode() {
  if (!modeIsOurs()) return false;
  if (setDisplayMode(menuMode.width, menuMode.height, menuMode.bits, menuMode.refresh)) {
    switched_ = true;
    return true;
  }
  settings::errorLog(settings::err::setMenuDisplayMode136);
  // A change can fail half way (the mode taken, the screen's size not): then the player's mode is still
  // to come back at exit.
  std::string unused;
  const std::optional<displayMode> now = platform::systemDisplayModes().current(unused);
  // If the mode still equals savedMode, or either one is unknown, no restore is due.
  switched_ = savedMode.width > 0 && now && *now != savedMode;
  return false;
}

bool ScreenRes::restoreDisplayMode() {
  if (!switched_) return true;
  if (setDisplayMode(savedMode.width, savedMode.height, savedMode.bits, savedMode.refresh)) {
    // Cleared on success only, so after a failure a later call tries again.
    switched_ = false;
    return true;
  }
  settings::errorLog(settings::err::setScreenDisplayMode137);
  return false;
}
