#pragma once
#include <string>

namespace platform {

// The local date and time in the user's short date and long time format, as Windows-1252 bytes.
std::string shortDateLongTimeNow();

}  // namespace platform
