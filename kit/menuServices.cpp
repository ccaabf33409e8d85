/*
 * Forwards requests to callbacks kept in one shared set of hooks. Each forwarder looks up its hook
 * at call time and does nothing when it is empty, except the engine channel call, which then fills
 * in error and returns nothing.
 */
#include "menuServices.h"

namespace {
MainWindowServices installed;
}

MenuFlags& menuFlags() {
  static MenuFlags flags;
  return flags;
}

bool engineStarted = false;

void setMainWindowServices(MainWindowServices services) {
  // Replaces the whole set: a hook left empty in services also removes one set earlier through the
  // two setters below, so those belong after this call.
  installed = std::move(services);
}

void setMusicHooks(std::function<void()> start, std::function<void()> stop) {
  installed.startMusic = std::move(start);
  installed.stopMusic = std::move(stop);
}

void setEngineChannelHook(std::function<std::optional<EngineChannel>(std::string& error)> open) {
  installed.openEngineChannel = std::move(open);
}

void showUser(const std::string& name) {
  if (installed.showUser) installed.showUser(name);
}

void loadBackground(const std::string& code) {
  if (installed.loadBackground) installed.loadBackground(code);
}

void showProgressBackground() {
  if (installed.showProgressBackground) installed.showProgressBackground();
}

void startMusic() {
  if (installed.startMusic) installed.startMusic();
}

void stopMusic() {
  if (installed.stopMusic) installed.stopMusic();
}

void engineInFront(bool inFront) {
  if (installed.engineInFront) installed.engineInFront(inFront);
}

std::optional<EngineChannel> openEngineChannel(std::string& error) {
  if (installed.openEngineChannel) return installed.openEngineChannel(error);
  error = "the menu has no endpoint for a Windows engine's notifications";
  return std::nullopt;
}
