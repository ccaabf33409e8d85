#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/scopedInstall.h"

// Keyboard and joystick state for the key capture, polled while the capture window is open. The
// keyboard comes from the X server's key map and the joystick from SDL (loaded when a joystick is first
// looked for). Both are given in the forms the key tables were written for: the keyboard as 256 state
// bytes indexed by PC scan code (extended keys at 0x80 + their code), 0x80 meaning down; the joystick
// as up to 128 button bytes, the first slider scaled to -1000..1000 and the first hat in hundredths of
// a degree clockwise from up.
//
// Mouse buttons and the wheel are not here: they reach the capture window as its own mouse events.
namespace platform {

using KeyboardState = std::array<std::uint8_t, 256>;
inline constexpr std::uint8_t keyDown = 0x80;

struct JoystickState {
  std::array<std::uint8_t, 128> buttons{};  // keyDown while pressed
  int slider = 0;                           // -1000 (up) .. 1000 (down)
  int pov = -1;                             // 0, 4500, ... 31500; -1 when centred
};

// What the joystick set-up found among the device's controls.
struct JoystickObjects {
  bool slider = false;
  bool pov = false;
};

// The set-up steps that can fail; the capture window logs each one under a name of its own.
enum class InputStep {
  input,                 // the connection to the input system for this capture
  keyboardDevice,        // the keyboard
  keyboardFormat,        // the form of the keyboard state
  keyboardCooperation,   // sharing the keyboard with other programs
  joystickFormat,        // the form of the joystick state
  joystickCooperation,   // taking the joystick for ourselves
  joystickCapabilities,  // the joystick's counts of buttons, axes and hats
  joystickObjects,       // the joystick's controls, one by one
};

class InputDevices {
 public:
  virtual ~InputDevices() = default;

  // A fresh connection for one capture, replacing the previous one (whose keyboard it releases).
  virtual bool openInput() = 0;
  // Sets up the keyboard of the current connection; the failed step, or nullopt when ready.
  virtual std::optional<InputStep> openKeyboard() = 0;
  virtual void releaseKeyboard() = 0;
  // False when the state could not be read (the device was lost); it is taken back for the next read.
  virtual bool readKeyboard(KeyboardState& state) = 0;

  // Releases the joystick held so far and opens the first attached one that can be opened; false when
  // there is none.
  virtual bool openJoystick() = 0;
  // Sets up the open joystick; the failed step, or nullopt with what it has in objects.
  virtual std::optional<InputStep> setUpJoystick(JoystickObjects& objects) = 0;
  // False when there is no joystick or its state could not be read.
  virtual bool readJoystick(JoystickState& state) = 0;
};

// The X server's keyboard and SDL's joysticks. The X connection is the application's display's, but a
// connection of our own, so the capture never disturbs Qt's; without an X display openInput fails.
std::unique_ptr<InputDevices> makeSystemInputDevices();

// The devices in use: the system's until a test installs others.
InputDevices& inputDevices();
InputDevices* setInputDevices(InputDevices* devices);
using ScopedInputDevices = ScopedInstall<InputDevices, setInputDevices>;

// The DirectInput-style scan code of a Linux key code (X key code - 8), or 0 for a key without one.
int scanCodeOfLinuxKey(int linuxKey);
// The keyboard state for an X key map (32 bytes, one bit per X key code).
KeyboardState keyboardStateFromKeymap(const char keymap[32]);

}  // namespace platform
