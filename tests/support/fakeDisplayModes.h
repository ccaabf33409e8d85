#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/displayModes.h"

namespace platform {

// A mode list and a current mode of the test's choosing; records every set().
class FakeDisplayModes : public DisplayModes {
 public:
  std::optional<DisplayMode> modeAt(int index) override;
  std::optional<DisplayMode> current(std::string& error) override;
  // Like a driver, accepts only a mode of its list, and nothing while told to refuse. An accepted mode
  // becomes the current one.
  bool set(const DisplayMode& mode) override;
  bool switchable(std::string& why) override;

  std::vector<DisplayMode> modes;
  std::optional<DisplayMode> currentMode;  // nullopt: current() fails with currentError
  std::string currentError = "no display";
  bool refuse = false;
  std::string fixedReason;  // not empty: a display whose mode is not ours (switchable() is false)
  std::vector<DisplayMode> setCalls;
};

}  // namespace platform
