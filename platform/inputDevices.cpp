#include "inputDevices.h"

#include <SDL.h>

#include "platform/displayModes.h"
#include "platform/sdlLibrary.h"

// Xlib last: its macros (None, Bool, Status, ...) would trip over the headers above.
#include <X11/Xlib.h>

namespace platform {

int scanCodeOfLinuxKey(int linuxKey) {
  // The Linux key codes of the main block, the function keys and the keypad are the PC's scan codes
  // themselves (Esc 1 ... keypad '.' 83, the key beside left Shift 86, F11 87, F12 88).
  if ((linuxKey >= 1 && linuxKey <= 83) || (linuxKey >= 86 && linuxKey <= 88)) return linuxKey;
  // Keys with an extended scan code (E0 prefix) are at 0x80 + that code.
  switch (linuxKey) {
    case 96: return 0x9C;   // keypad Enter
    case 97: return 0x9D;   // right Ctrl
    case 98: return 0xB5;   // keypad divide
    case 99: return 0xB7;   // Print Screen / SysRq
    case 100: return 0xB8;  // right Alt (AltGr)
    case 102: return 0xC7;  // Home
    case 103: return 0xC8;  // cursor up
    case 104: return 0xC9;  // Page Up
    case 105: return 0xCB;  // cursor left
    case 106: return 0xCD;  // cursor right
    case 107: return 0xCF;  // End
    case 108: return 0xD0;  // cursor down
    case 109: return 0xD1;  // Page Down
    case 110: return 0xD2;  // Insert
    case 111: return 0xD3;  // Delete
    case 119: return 0xC5;  // Pause
    case 125: return 0xDB;  // left Windows key
    case 126: return 0xDC;  // right Windows key
    case 127: return 0xDD;  // menu key
    default: return 0;
  }
}

KeyboardState keyboardStateFromKeymap(const char keymap[32]) {
  KeyboardState state{};
  for (int xKey = 8; xKey < 256; ++xKey) {
    if (!(static_cast<unsigned char>(keymap[xKey / 8]) & (1u << (xKey % 8)))) continue;
    // X servers on Linux number their keys as the kernel does, eight higher.
    if (const int code = scanCodeOfLinuxKey(xKey - 8)) state[code] = keyDown;
  }
  return state;
}

namespace {

// The part of SDL the joystick needs, looked up when a joystick is first looked for.
struct JoystickCalls {
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_JoystickEventState) JoystickEventState = nullptr;
  decltype(&::SDL_JoystickUpdate) JoystickUpdate = nullptr;
  decltype(&::SDL_NumJoysticks) NumJoysticks = nullptr;
  decltype(&::SDL_JoystickOpen) JoystickOpen = nullptr;
  decltype(&::SDL_JoystickClose) JoystickClose = nullptr;
  decltype(&::SDL_JoystickGetAttached) JoystickGetAttached = nullptr;
  decltype(&::SDL_JoystickGetType) JoystickGetType = nullptr;
  decltype(&::SDL_JoystickNumAxes) JoystickNumAxes = nullptr;
  decltype(&::SDL_JoystickNumButtons) JoystickNumButtons = nullptr;
  decltype(&::SDL_JoystickNumHats) JoystickNumHats = nullptr;
  decltype(&::SDL_JoystickGetAxis) JoystickGetAxis = nullptr;
  decltype(&::SDL_JoystickGetButton) JoystickGetButton = nullptr;
  decltype(&::SDL_JoystickGetHat) JoystickGetHat = nullptr;
  bool up = false;  // the joystick subsystem runs
};

const JoystickCalls& joystickCalls() {
  static const JoystickCalls calls = [] {
    JoystickCalls c;
    std::string error;
    void* sdl = sdlLibrary(error);
    bindSdlCall(sdl, "SDL_SetHint", c.SetHint, error);
    bindSdlCall(sdl, "SDL_InitSubSystem", c.InitSubSystem, error);
    bindSdlCall(sdl, "SDL_JoystickEventState", c.JoystickEventState, error);
    bindSdlCall(sdl, "SDL_JoystickUpdate", c.JoystickUpdate, error);
    bindSdlCall(sdl, "SDL_NumJoysticks", c.NumJoysticks, error);
    bindSdlCall(sdl, "SDL_JoystickOpen", c.JoystickOpen, error);
    bindSdlCall(sdl, "SDL_JoystickClose", c.JoystickClose, error);
    bindSdlCall(sdl, "SDL_JoystickGetAttached", c.JoystickGetAttached, error);
    bindSdlCall(sdl, "SDL_JoystickGetType", c.JoystickGetType, error);
    bindSdlCall(sdl, "SDL_JoystickNumAxes", c.JoystickNumAxes, error);
    bindSdlCall(sdl, "SDL_JoystickNumButtons", c.JoystickNumButtons, error);
    bindSdlCall(sdl, "SDL_JoystickNumHats", c.JoystickNumHats, error);
    bindSdlCall(sdl, "SDL_JoystickGetAxis", c.JoystickGetAxis, error);
    bindSdlCall(sdl, "SDL_JoystickGetButton", c.JoystickGetButton, error);
    bindSdlCall(sdl, "SDL_JoystickGetHat", c.JoystickGetHat, error);
    if (!error.empty()) return c;
    // The joystick subsystem brings SDL's event queue, which would otherwise take over SIGINT and
    // SIGTERM from the menu's own handling.
    c.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (c.InitSubSystem(SDL_INIT_JOYSTICK) != 0) return c;
    // We read the state ourselves at every tick; queued joystick events would pile up unread.
    c.JoystickEventState(SDL_IGNORE);
    c.up = true;
    return c;
  }();
  return calls;
}

int sliderOf(Sint16 axis) {
  return static_cast<int>((static_cast<long>(axis) + 32768) * 2000 / 65535) - 1000;
}

int povOf(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return -1;
  }
}

class SystemInputDevices : public InputDevices {
 public:
  ~SystemInputDevices() override {
    closeDisplay();
    closeJoystick();
  }

  bool openInput() override {
    closeDisplay();
    if (!onXDisplay()) return false;
    display_ = XOpenDisplay(nullptr);
    return display_ != nullptr;
  }

  std::optional<InputStep> openKeyboard() override {
    keyboardReady_ = false;
    int minKey = 0, maxKey = 0;
    if (!display_) return InputStep::keyboardDevice;
    // Key codes below 8 would mean a server that does not number its keys as the kernel does.
    XDisplayKeycodes(display_, &minKey, &maxKey);
    if (minKey < 8) return InputStep::keyboardDevice;
    keyboardReady_ = true;
    return std::nullopt;
  }

  void releaseKeyboard() override { keyboardReady_ = false; }

  bool readKeyboard(KeyboardState& state) override {
    if (!display_ || !keyboardReady_) return false;
    char keymap[32] = {};
    XQueryKeymap(display_, keymap);
    state = keyboardStateFromKeymap(keymap);
    return true;
  }

  bool openJoystick() override {
    closeJoystick();
    const JoystickCalls& sdl = joystickCalls();
    if (!sdl.up) return false;
    // Finds joysticks attached since the last look.
    sdl.JoystickUpdate();
    const int count = sdl.NumJoysticks();
    for (int i = 0; i < count && !joystick_; ++i) joystick_ = sdl.JoystickOpen(i);
    return joystick_ != nullptr;
  }

  std::optional<InputStep> setUpJoystick(JoystickObjects& objects) override {
    objects = {};
    if (!joystick_) return InputStep::joystickCapabilities;
    const JoystickCalls& sdl = joystickCalls();
    const int axes = sdl.JoystickNumAxes(joystick_);
    buttons_ = sdl.JoystickNumButtons(joystick_);
    const int hats = sdl.JoystickNumHats(joystick_);
    if (axes < 0 || buttons_ < 0 || hats < 0) return InputStep::joystickCapabilities;
    // SDL numbers axes without saying what they are. The first two are the stick; on a joystick the
    // next one is its throttle slider. A gamepad's third axis is a trigger, which rests at one end and
    // would be taken for a slider pushed all the way at every capture, so a gamepad has no slider.
    objects.slider = axes >= 3 && sdl.JoystickGetType(joystick_) != SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    objects.pov = hats >= 1;
    return std::nullopt;
  }

  bool readJoystick(JoystickState& state) override {
    if (!joystick_) return false;
    const JoystickCalls& sdl = joystickCalls();
    sdl.JoystickUpdate();
    if (!sdl.JoystickGetAttached(joystick_)) return false;
    state = {};
    const int buttons = buttons_ < 128 ? buttons_ : 128;
    for (int b = 0; b < buttons; ++b) state.buttons[b] = sdl.JoystickGetButton(joystick_, b) ? keyDown : 0;
    if (sdl.JoystickNumAxes(joystick_) >= 3) state.slider = sliderOf(sdl.JoystickGetAxis(joystick_, 2));
    if (sdl.JoystickNumHats(joystick_) >= 1) state.pov = povOf(sdl.JoystickGetHat(joystick_, 0));
    return true;
  }

 private:
  void closeDisplay() {
    keyboardReady_ = false;
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
  }

  void closeJoystick() {
    if (joystick_) joystickCalls().JoystickClose(joystick_);
    joystick_ = nullptr;
    buttons_ = 0;
  }

  Display* display_ = nullptr;
  bool keyboardReady_ = false;
  SDL_Joystick* joystick_ = nullptr;
  int buttons_ = 0;
};

InputDevices* installed = nullptr;

}  // namespace

std::unique_ptr<InputDevices> makeSystemInputDevices() {
  return std::make_unique<SystemInputDevices>();
}

InputDevices& inputDevices() {
  if (installed) return *installed;
  static const std::unique_ptr<InputDevices> system = makeSystemInputDevices();
  return *system;
}

InputDevices* setInputDevices(InputDevices* devices) {
  InputDevices* previous = installed;
  installed = devices;
  return previous;
}

}  // namespace platform
