#include "platform/fontWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace platform {

FontConfigurationWarmUp::FontConfigurationWarmUp() : thread_([] { FcInit(); }) {}

FontConfigurationWarmUp::~FontConfigurationWarmUp() {
  thread_.join();
}

}  // namespace platform
