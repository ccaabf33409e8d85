#pragma once
#include <string>

#include "settings/settingKeys.h"

namespace settings {

// The player as the [player] section describes them, each key read as its declaration says. Every
// part of the program that needs the player (the engine's switches, the host's own slot, the joiner's
// entry, the player dialog) takes it from here, so the host's slot and the colour a joiner sends can
// never read the same stored text differently: color_red=300 is 44 everywhere.
struct PlayerProfile {
  std::string name;  // trimmed of blanks
  Byte red = 0;
  Byte green = 0;
  Byte blue = 0;
  int ship = 0;
  int avatar = 0;
  int skin = 0;
  bool spectator = false;
  bool operator==(const PlayerProfile&) const = default;
};

// Reads the shared settings object, which the caller opens; while it is not open every part has its
// reader's default.
PlayerProfile readPlayerProfile();

}  // namespace settings
