// The joystick as the key capture reads it from SDL, on SDL's virtual joystick: nothing here opens a
// real device, and a machine with a real joystick attached skips these tests rather than read it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "options/keyNames.h"
#include "platform/inputDevices.h"

namespace {

class VirtualJoystick : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No HID access of SDL's own, no signal handlers, and no video or audio: the joystick alone.
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  }

  void attach(SDL_JoystickType type, int axes, int buttons, int hats) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) GTEST_SKIP() << "SDL has no joystick support here: " << SDL_GetError();
    sdlUp = true;
    index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
    if (index < 0) GTEST_SKIP() << "SDL cannot make a virtual joystick here: " << SDL_GetError();
    if (SDL_NumJoysticks() != 1) GTEST_SKIP() << "a real joystick is attached; these tests read only a virtual one";
    stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    devices = platform::makeSystemInputDevices();
  }

  void TearDown() override {
    devices.reset();
    if (stick) SDL_JoystickClose(stick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    if (sdlUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  // The name the capture gives for the joystick's state now.
  std::string captured(const platform::JoystickObjects& objects) {
    platform::JoystickState state;
    if (!devices->readJoystick(state)) return "(unreadable)";
    return joystickControlName(state, objects.slider, objects.pov);
  }

  void rest(int axes, int buttons) {
    for (int a = 0; a < axes; ++a) SDL_JoystickSetVirtualAxis(stick, a, 0);
    for (int b = 0; b < buttons; ++b) SDL_JoystickSetVirtualButton(stick, b, SDL_RELEASED);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_CENTERED);
  }

  // A slider position on the capture's scale (-1000..1000) as SDL's raw axis value.
  static Sint16 raw(int position) { return static_cast<Sint16>(position * 32768 / 1000); }

  bool sdlUp = false;
  int index = -1;
  SDL_Joystick* stick = nullptr;
  std::unique_ptr<platform::InputDevices> devices;
};

TEST_F(VirtualJoystick, ButtonsSliderAndHatGiveTheirNames) {
  attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3, 12, 1);
  ASSERT_TRUE(devices->openJoystick());
  platform::JoystickObjects objects;
  ASSERT_EQ(devices->setUpJoystick(objects), std::nullopt);
  EXPECT_TRUE(objects.slider);
  EXPECT_TRUE(objects.pov);

  struct Case {
    const char* what;
    std::function<void()> set;
    const char* name;
  } cases[] = {
      {"at rest", [] {}, ""},
      {"button 3", [&] { SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED); }, "joy_3"},
      {"button 12", [&] { SDL_JoystickSetVirtualButton(stick, 11, SDL_PRESSED); }, "joy_12"},
      {"slider at -950", [&] { SDL_JoystickSetVirtualAxis(stick, 2, raw(-950)); }, "joy_sliderUp"},
      {"slider at 950", [&] { SDL_JoystickSetVirtualAxis(stick, 2, raw(950)); }, "joy_sliderDown"},
      {"slider at -850", [&] { SDL_JoystickSetVirtualAxis(stick, 2, raw(-850)); }, ""},
      {"slider all the way", [&] { SDL_JoystickSetVirtualAxis(stick, 2, SDL_JOYSTICK_AXIS_MIN); }, "joy_sliderUp"},
      {"the stick is no slider", [&] {
         SDL_JoystickSetVirtualAxis(stick, 0, SDL_JOYSTICK_AXIS_MIN);
         SDL_JoystickSetVirtualAxis(stick, 1, SDL_JOYSTICK_AXIS_MAX);
       }, ""},
      {"hat up", [&] { SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_UP); }, "joy_povUp"},
      {"hat right", [&] { SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHT); }, "joy_povRight"},
      {"hat down", [&] { SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_DOWN); }, "joy_povDown"},
      {"hat left", [&] { SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_LEFT); }, "joy_povLeft"},
      {"hat diagonal", [&] { SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHTUP); }, ""},
      {"hat diagonal down left", [&] { SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_LEFTDOWN); }, ""},
      {"button before slider and hat", [&] {
         SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);
         SDL_JoystickSetVirtualAxis(stick, 2, raw(-950));
         SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_UP);
       }, "joy_3"},
  };
  for (const Case& c : cases) {
    rest(3, 12);
    c.set();
    EXPECT_EQ(captured(objects), c.name) << c.what;
  }
}

TEST_F(VirtualJoystick, AGamepadsTriggerIsNoSlider) {
  // A trigger rests at one end of its axis; taken for a slider it would end every capture at once.
  attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 10, 1);
  ASSERT_TRUE(devices->openJoystick());
  platform::JoystickObjects objects;
  ASSERT_EQ(devices->setUpJoystick(objects), std::nullopt);
  EXPECT_FALSE(objects.slider);
  rest(6, 10);
  SDL_JoystickSetVirtualAxis(stick, 2, SDL_JOYSTICK_AXIS_MIN);
  EXPECT_EQ(captured(objects), "");
  SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
  EXPECT_EQ(captured(objects), "joy_1");
}

TEST_F(VirtualJoystick, AJoystickThatGoesAwayReadsAsNothingAndNoneIsFoundAfterwards) {
  attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 4, 0);
  ASSERT_TRUE(devices->openJoystick());
  platform::JoystickObjects objects;
  ASSERT_EQ(devices->setUpJoystick(objects), std::nullopt);
  EXPECT_FALSE(objects.slider);
  EXPECT_FALSE(objects.pov);
  SDL_JoystickClose(stick);
  stick = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  index = -1;
  platform::JoystickState state;
  EXPECT_FALSE(devices->readJoystick(state));
  EXPECT_FALSE(devices->openJoystick());
}

}  // namespace
