// The key vocabulary as data: what each physical key is called (through the X server's key codes, as
// the capture reads them), which keys cannot be assigned, and which name wins when several controls are
// in use at once.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <initializer_list>

#include "options/keyNames.h"
#include "platform/inputDevices.h"

namespace {

// The name the capture gives when these keys (Linux key codes) are down on an X server.
std::string nameFor(std::initializer_list<int> linuxKeys) {
  char keymap[32] = {};
  for (int key : linuxKeys) {
    const int xKey = key + 8;
    keymap[xKey / 8] = static_cast<char>(keymap[xKey / 8] | (1 << (xKey % 8)));
  }
  return pressedKeyName(makeKeyTable(), makeExtraKeyTable(), platform::keyboardStateFromKeymap(keymap));
}

TEST(KeyTables, HoldEveryScanCodeOnceWithItsNameAndNoOther) {
  const TKeyDataMaskAry keys = makeKeyTable();
  ASSERT_EQ(keys.size(), 83u);
  int unassignable = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].code, static_cast<int>(i) + 1);
    EXPECT_EQ(keys[i].spare, "null");
    if (keys[i].name == notAssignable) ++unassignable;
  }
  // Backslash, keypad multiply, and Num Lock, Scroll Lock with the keypad (69..83).
  EXPECT_EQ(unassignable, 2 + 15);
  EXPECT_EQ(keys[43 - 1].name, "_null_");
  EXPECT_EQ(keys[55 - 1].name, "_null_");

  const TKeyDataMaskAry extra = makeExtraKeyTable();
  const std::vector<std::pair<int, std::string>> expected = {
      {87, "f11"}, {88, "f12"},  {157, "ctrlr"}, {197, "pause"}, {210, "ins"}, {199, "home"}, {201, "pgup"},
      {211, "del"}, {207, "end"}, {209, "pgdn"}, {200, "cuu"},   {203, "cul"}, {205, "cur"},  {208, "cud"},
      {184, "alt"}};
  ASSERT_EQ(extra.size(), expected.size());
  for (size_t i = 0; i < extra.size(); ++i) {
    EXPECT_EQ(extra[i].code, expected[i].first) << i;
    EXPECT_EQ(extra[i].name, expected[i].second) << i;
    EXPECT_EQ(extra[i].spare, "");
  }
}

TEST(KeyTables, NameEachKeyAsTheGameExpects) {
  struct Case {
    int key;
    const char* name;
  } cases[] = {
      {KEY_ESC, "esc"},         {KEY_1, "1"},           {KEY_0, "0"},          {KEY_MINUS, "minusc"},
      {KEY_EQUAL, "equals"},    {KEY_BACKSPACE, "bksp"}, {KEY_TAB, "tab"},     {KEY_Q, "q"},
      // The German layout: Y and Z swapped, the umlauts where US keyboards have brackets and punctuation.
      {KEY_Y, "z"},             {KEY_Z, "y"},           {KEY_LEFTBRACE, "ue"}, {KEY_SEMICOLON, "oe"},
      {KEY_APOSTROPHE, "ae"},   {KEY_RIGHTBRACE, "plus"}, {KEY_GRAVE, "grave"}, {KEY_ENTER, "enter"},
      {KEY_COMMA, "comma"},     {KEY_DOT, "period"},    {KEY_SLASH, "slash"},  {KEY_SPACE, "space"},
      {KEY_LEFTSHIFT, "shiftl"}, {KEY_RIGHTSHIFT, "shiftr"}, {KEY_CAPSLOCK, "shift"},
      {KEY_LEFTCTRL, "ctrl"},   {KEY_RIGHTCTRL, "ctrlr"}, {KEY_LEFTALT, "alt"}, {KEY_RIGHTALT, "alt"},
      {KEY_F1, "f1"},           {KEY_F10, "f10"},       {KEY_F11, "f11"},      {KEY_F12, "f12"},
      {KEY_PAUSE, "pause"},     {KEY_INSERT, "ins"},    {KEY_DELETE, "del"},   {KEY_HOME, "home"},
      {KEY_END, "end"},         {KEY_PAGEUP, "pgup"},   {KEY_PAGEDOWN, "pgdn"}, {KEY_UP, "cuu"},
      {KEY_LEFT, "cul"},        {KEY_RIGHT, "cur"},     {KEY_DOWN, "cud"},
      // Not assignable, or in neither table: the capture goes on.
      {KEY_BACKSLASH, ""},      {KEY_KPASTERISK, ""},   {KEY_NUMLOCK, ""},     {KEY_SCROLLLOCK, ""},
      {KEY_KP7, ""},            {KEY_KP0, ""},          {KEY_KPDOT, ""},       {KEY_KPMINUS, ""},
      {KEY_KPPLUS, ""},         {KEY_KPENTER, ""},      {KEY_KPSLASH, ""},     {KEY_LEFTMETA, ""},
      {KEY_RIGHTMETA, ""},      {KEY_COMPOSE, ""},      {KEY_102ND, ""},       {KEY_SYSRQ, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(nameFor({c.key}), c.name) << "Linux key " << c.key;
}

TEST(KeyTables, SeveralKeysDownTheEarliestEntryWins) {
  struct Case {
    std::initializer_list<int> keys;
    const char* name;
  } cases[] = {
      {{KEY_S, KEY_W}, "w"},                // 17 before 31
      {{KEY_RIGHTCTRL, KEY_A}, "a"},        // the main table before the extra one
      {{KEY_KP1, KEY_F1}, "f1"},            // a key that cannot be assigned gives way
      {{KEY_RIGHTALT, KEY_UP}, "cuu"},      // the extra table in its own order, not by code
      {{KEY_F12, KEY_F11, KEY_PAUSE}, "f11"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(nameFor(c.keys), c.name);
}

TEST(KeyTables, OnlyAStateOfExactly0x80CountsAsDown) {
  platform::KeyboardState state{};
  state[30] = 0x81;
  state[31] = 0x01;
  state[32] = 0xff;
  EXPECT_EQ(pressedKeyName(makeKeyTable(), makeExtraKeyTable(), state), "");
  state[33] = 0x80;
  EXPECT_EQ(pressedKeyName(makeKeyTable(), makeExtraKeyTable(), state), "f");
}

TEST(JoystickNames, ButtonsThenSliderThenHat) {
  auto with = [](auto change) {
    platform::JoystickState s;
    change(s);
    return s;
  };
  struct Case {
    const char* what;
    platform::JoystickState state;
    bool slider, pov;
    const char* name;
  } cases[] = {
      {"at rest", {}, true, true, ""},
      {"button 1", with([](auto& s) { s.buttons[0] = 0x80; }), true, true, "joy_1"},
      {"button 128", with([](auto& s) { s.buttons[127] = 0x80; }), true, true, "joy_128"},
      {"lowest button wins", with([](auto& s) { s.buttons[9] = s.buttons[4] = 0x80; }), true, true, "joy_5"},
      {"not exactly 0x80", with([](auto& s) { s.buttons[2] = 0x01; }), true, true, ""},
      {"button before slider", with([](auto& s) { s.buttons[2] = 0x80; s.slider = -1000; }), true, true, "joy_3"},
      {"slider up", with([](auto& s) { s.slider = -901; }), true, true, "joy_sliderUp"},
      {"slider at -900", with([](auto& s) { s.slider = -900; }), true, true, ""},
      {"slider down", with([](auto& s) { s.slider = 950; }), true, true, "joy_sliderDown"},
      {"no slider reported", with([](auto& s) { s.slider = -1000; }), false, true, ""},
      {"slider before hat", with([](auto& s) { s.slider = 1000; s.pov = 0; }), true, true, "joy_sliderDown"},
      {"hat up", with([](auto& s) { s.pov = 0; }), true, true, "joy_povUp"},
      {"hat right", with([](auto& s) { s.pov = 9000; }), true, true, "joy_povRight"},
      {"hat down", with([](auto& s) { s.pov = 18000; }), true, true, "joy_povDown"},
      {"hat left", with([](auto& s) { s.pov = 27000; }), true, true, "joy_povLeft"},
      {"hat diagonal", with([](auto& s) { s.pov = 4500; }), true, true, ""},
      {"hat diagonal 31500", with([](auto& s) { s.pov = 31500; }), true, true, ""},
      {"no hat reported", with([](auto& s) { s.pov = 0; }), true, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(joystickControlName(c.state, c.slider, c.pov), c.name) << c.what;
}

}  // namespace
