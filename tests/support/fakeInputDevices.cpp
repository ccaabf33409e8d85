#include "fakeInputDevices.h"

namespace platform {

bool FakeInputDevices::openInput() {
  calls_.push_back("openInput");
  keyboardOpen_ = false;
  return failAt != InputStep::input;
}

std::optional<InputStep> FakeInputDevices::openKeyboard() {
  calls_.push_back("openKeyboard");
  for (InputStep step : {InputStep::keyboardDevice, InputStep::keyboardFormat, InputStep::keyboardCooperation}) {
    if (failAt == step) return step;
  }
  keyboardOpen_ = true;
  return std::nullopt;
}

void FakeInputDevices::releaseKeyboard() {
  calls_.push_back("releaseKeyboard");
  keyboardOpen_ = false;
}

bool FakeInputDevices::readKeyboard(KeyboardState& state) {
  if (!keyboardOpen_ || loseKeyboard) return false;
  state = keys;
  return true;
}

bool FakeInputDevices::openJoystick() {
  calls_.push_back("openJoystick");
  joystickOpen_ = joystick.has_value();
  return joystickOpen_;
}

std::optional<InputStep> FakeInputDevices::setUpJoystick(JoystickObjects& found) {
  calls_.push_back("setUpJoystick");
  found = {};
  for (InputStep step : {InputStep::joystickFormat, InputStep::joystickCooperation, InputStep::joystickCapabilities,
                         InputStep::joystickObjects}) {
    if (failAt == step) return step;
  }
  found = objects;
  return std::nullopt;
}

bool FakeInputDevices::readJoystick(JoystickState& state) {
  if (!joystickOpen_ || !joystick) return false;
  state = *joystick;
  return true;
}

}  // namespace platform
