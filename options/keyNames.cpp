/*
 * Turns raw keyboard and joystick states into the fixed names that a key capture stores. The two
 * make functions build tables of scan codes and names, and pressedKeyName searches them against
 * one keyboard state. joystickControlName needs no table and tests buttons, slider and hat in
 * turn. Both lookups return the first match, so order decides when several controls are held, and
 * an empty string means nothing was found.
 */
#include "keyNames.h"

// The place in the list is the scan code, so unassignable keys keep a "_null_" slot; removing one
// would shift every later name to the wrong key.
TKeyDataMaskAry makeKeyTable() {
  static const char* const names[83] = {
      "esc",    "1",     "2",      "3",     "4",      "5",      "6",      "7",      "8",      "9",      // 1-10
      "0",      "minusc", "equals", "bksp", "tab",    "q",      "w",      "e",      "r",      "t",      // 11-20
      "z",      "u",     "i",      "o",     "p",      "ue",     "plus",   "enter",  "ctrl",   "a",      // 21-30
      "s",      "d",     "f",      "g",     "h",      "j",      "k",      "l",      "oe",     "ae",     // 31-40
      "grave",  "shiftl", "_null_", "y",    "x",      "c",      "v",      "b",      "n",      "m",      // 41-50
      "comma",  "period", "slash", "shiftr", "_null_", "alt",   "space",  "shift",  "f1",     "f2",     // 51-60
      "f3",     "f4",    "f5",     "f6",    "f7",     "f8",     "f9",     "f10",    "_null_", "_null_", // 61-70
      "_null_", "_null_", "_null_", "_null_", "_null_", "_null_", "_null_", "_null_", "_null_", "_null_", // 71-80
      "_null_", "_null_", "_null_",                                                                       // 81-83
  };
  TKeyDataMaskAry table;
  // Index 0, "esc", gets code 1 and index 27, "enter", gets code 28.
  for (int i = 0; i < 83; ++i) table.push_back({i + 1, "null", names[i]});
  return table;
}

TKeyDataMaskAry makeExtraKeyTable() {
  // These codes have gaps, so each is spelled out. Code 184 shares the name "alt" with code 56, so
  // the two keys cannot be told apart afterwards, unlike "ctrl" and "ctrlr".
  return {
      {87, "", "f11"},  {88, "", "f12"},  {157, "", "ctrlr"}, {197, "", "pause"}, {210, "", "ins"},
      {199, "", "home"}, {201, "", "pgup"}, {211, "", "del"},  {207, "", "end"},   {209, "", "pgdn"},
      {200, "", "cuu"}, {203, "", "cul"},  {205, "", "cur"},   {208, "", "cud"},   {184, "", "alt"},
  };
}

std::string pressedKeyName(const TKeyDataMaskAry& keyTable, const TKeyDataMaskAry& extraKeyTable,
                           const platform::KeyboardState& state) {
  for (const TKeyDataMaskAry* table : {&keyTable, &extraKeyTable}) {
    for (const TKeyDataMask& entry : *table) {
      // A held key without an assignable name is passed over and the search goes on. With codes 29
      // and 30 both down, "ctrl" wins over "a".
      if (state[entry.code & 0xff] == platform::keyDown && entry.name != notAssignable) return entry.name;
    }
  }
  return {};
}

std::string joystickControlName(const platform::JoystickState& state, bool sliderPresent, bool povPresent) {
  for (size_t b = 0; b < state.buttons.size(); ++b) {
    // Names count from 1, so buttons[0] gives "joy_1".
    if (state.buttons[b] == platform::keyDown) return "joy_" + std::to_string(b + 1);
  }
  if (sliderPresent) {
    // The limits are exclusive: -900 and 900 themselves still count as rest.
    if (state.slider < -900) return "joy_sliderUp";
    if (state.slider > 900) return "joy_sliderDown";
  }
  if (povPresent) {
    // Only the four exact values match, so 4500, between up and right, gives no name.
    switch (state.pov) {
      case 0: return "joy_povUp";
      case 9000: return "joy_povRight";
      case 18000: return "joy_povDown";
      case 27000: return "joy_povLeft";
      default: break;  // centred or a diagonal
    }
  }
  return {};
}
