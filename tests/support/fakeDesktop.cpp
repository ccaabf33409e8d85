#include "fakeDesktop.h"

namespace platform {

void FakeDesktop::setScreenSaverRunning(bool running) {
  calls.push_back(std::string("screenSaverRunning ") + (running ? "1" : "0"));
  screenSaverRunning = running;
}

}  // namespace platform
