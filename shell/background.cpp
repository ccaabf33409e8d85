#include "shell/menuServices.h"

// Until the progress record can be read, every player starts from the picture of no finished level.
std::string progressCode() {
  return "000";
}
