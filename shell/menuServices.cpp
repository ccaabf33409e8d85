#include "menuServices.h"

MenuFlags& menuFlags() {
  static MenuFlags flags;
  return flags;
}

bool engineStarted = false;
