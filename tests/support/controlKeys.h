#pragma once

// The controls dialog's 22 actions as the tests know them, written out here rather than taken from
// the program's declarations so that a declaration in the wrong order or with the wrong factory key
// fails: row by row, the [input] key the action is stored under and the key a new profile gives it.
struct ControlKeyRow {
  const char* setting;
  const char* factoryKey;
};

inline constexpr ControlKeyRow controlKeyRows[] = {
    {"key_accel", "w"},
    {"key_break", "s"},
    {"key_strafeLeft", "a"},
    {"key_strafeRight", "d"},
    {"key_up", "e"},
    {"key_down", "q"},
    {"key_boost", "mouse_right"},
    {"key_backView", "x"},
    {"key_povChange", "f7"},
    {"key_shoot", "mouse_left"},
    {"key_weaponNext", "mouse_wheelUp"},
    {"key_weaponPrev", "mouse_wheelDown"},
    {"key_chat", "c"},
    {"key_laser", "1"},
    {"key_rocket", "2"},
    {"key_grab", "3"},
    {"key_razor", "4"},
    {"key_rocketX5", "5"},
    {"key_miner", "6"},
    {"key_plasma", "7"},
    {"key_score", "tab"},
    {"key_exit", "f10"},
};
