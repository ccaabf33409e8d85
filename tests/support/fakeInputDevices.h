#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/inputDevices.h"

namespace platform {

// A keyboard and a joystick under the test's control. Every call is recorded by name ("openInput",
// "openKeyboard", "releaseKeyboard", "openJoystick", "setUpJoystick"; reads are not recorded).
class FakeInputDevices : public InputDevices {
 public:
  bool openInput() override;
  std::optional<InputStep> openKeyboard() override;
  void releaseKeyboard() override;
  bool readKeyboard(KeyboardState& state) override;
  bool openJoystick() override;
  std::optional<InputStep> setUpJoystick(JoystickObjects& objects) override;
  bool readJoystick(JoystickState& state) override;

  // Holds a key down (by scan code) or lets it go.
  void press(int scanCode, std::uint8_t value = keyDown) { keys[scanCode & 0xff] = value; }
  void releaseAll() { keys.fill(0); }

  KeyboardState keys{};
  std::optional<JoystickState> joystick;  // nullopt: no joystick attached
  JoystickObjects objects;
  std::optional<InputStep> failAt;  // this set-up step fails
  bool loseKeyboard = false;        // reads of the keyboard fail

  bool keyboardOpen() const { return keyboardOpen_; }
  bool joystickOpen() const { return joystickOpen_; }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  bool keyboardOpen_ = false;
  bool joystickOpen_ = false;
  std::vector<std::string> calls_;
};

}  // namespace platform
