#pragma once
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace platform {

// A desktop of the test's choosing; records every call in order, as text ("screenSaverRunning 1").
class FakeDesktop : public Desktop {
 public:
  void setScreenSaverRunning(bool running) override;

  bool screenSaverRunning = false;
  std::vector<std::string> calls;
};

}  // namespace platform
