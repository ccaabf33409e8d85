#include "fakeDisplayModes.h"

#include <algorithm>

namespace platform {

std::optional<DisplayMode> FakeDisplayModes::modeAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= modes.size()) return std::nullopt;
  return modes[static_cast<size_t>(index)];
}

std::optional<DisplayMode> FakeDisplayModes::current(std::string& error) {
  if (!currentMode) error = currentError;
  return currentMode;
}

bool FakeDisplayModes::set(const DisplayMode& mode) {
  setCalls.push_back(mode);
  if (refuse || std::find(modes.begin(), modes.end(), mode) == modes.end()) return false;
  currentMode = mode;
  return true;
}

bool FakeDisplayModes::switchable(std::string& why) {
  if (fixedReason.empty()) return true;
  why = fixedReason;
  return false;
}

}  // namespace platform
