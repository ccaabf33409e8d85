/*
 * Builds a new record from the typed key declarations on each call and keeps nothing, so a later
 * settings change needs another call.
 */
#include "playerProfile.h"

namespace settings {

PlayerProfile readPlayerProfile() {
  PlayerProfile p;
  p.name = read(keys::player::name);
  p.red = read(keys::player::colorRed);
  p.green = read(keys::player::colorGreen);
  p.blue = read(keys::player::colorBlue);
  p.ship = read(keys::player::ship);
  p.avatar = read(keys::player::avatar);
  p.skin = read(keys::player::skin);
  p.spectator = read(keys::player::spectator);
  return p;
}

}  // namespace settings
