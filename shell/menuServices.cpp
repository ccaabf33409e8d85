/*
 * Passes calls on to the functions stored by setMainWindowServices; a call made before that, or
 * for a service left empty, does nothing.
 */
#include "menuServices.h"

namespace {
MainWindowServices installed;
}

MenuFlags& menuFlags() {
  // Built on the first call, then shared by all callers.
  static MenuFlags flags;
  return flags;
}

bool engineStarted = false;

void setMainWindowServices(MainWindowServices services) {
  installed = std::move(services);
}

void showUser(const std::string& name) {
  if (installed.showUser) installed.showUser(name);
}

void loadBackground(const std::string& code) {
  if (installed.loadBackground) installed.loadBackground(code);
}

void startMusic() {
  if (installed.startMusic) installed.startMusic();
}

void stopMusic() {
  if (installed.stopMusic) installed.stopMusic();
}
