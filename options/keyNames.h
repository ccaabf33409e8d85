#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/inputDevices.h"

// The names the key capture gives to keys, mouse buttons, wheel directions and joystick controls. The
// controls dialog stores them unchanged and the game's scripts read them, so they are fixed: the names
// follow the German (QWERTZ) keyboard the game was made for.

struct TKeyDataMask {
  std::int32_t code = 0;  // scan code; its low byte indexes the keyboard state
  std::string spare;      // never read
  std::string name;
};
using TKeyDataMaskAry = std::vector<TKeyDataMask>;

// The name of a key that cannot be assigned; never given out.
inline constexpr const char* notAssignable = "_null_";

// Scan codes 1 to 83 in order (entry i has code i + 1), and the 15 further keys in the order they win.
TKeyDataMaskAry makeKeyTable();
TKeyDataMaskAry makeExtraKeyTable();

// The first assignable key that is down, in the order of keyTable and then extraKeyTable; empty when
// none is. Only a state byte of exactly 0x80 counts as down.
std::string pressedKeyName(const TKeyDataMaskAry& keyTable, const TKeyDataMaskAry& extraKeyTable,
                           const platform::KeyboardState& state);

// The joystick control in use: the lowest pressed button, else the slider pushed beyond 900 either way,
// else the hat straight up, right, down or left; empty when none.
std::string joystickControlName(const platform::JoystickState& state, bool sliderPresent, bool povPresent);
