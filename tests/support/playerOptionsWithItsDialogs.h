#pragma once
#include "options/avatar.h"
#include "options/options_color.h"
#include "options/options_player.h"
#include "options/ship.h"

// The player options read the craft, avatar and colour dialogs' choices; here they come and go with it.
struct PlayerOptionsWithItsDialogs : TFRM_optionsPlayer {
  TFRM_ship ship;
  TFRM_avatar avatar;
  TFRM_playerColor color;
  PlayerOptionsWithItsDialogs() {
    FRM_ship = &ship;
    FRM_avatar = &avatar;
    FRM_playerColor = &color;
  }
  ~PlayerOptionsWithItsDialogs() override {
    FRM_ship = nullptr;
    FRM_avatar = nullptr;
    FRM_playerColor = nullptr;
  }
};
