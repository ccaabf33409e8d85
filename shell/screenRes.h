#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/displayModes.h"

// The menu fills the screen like a game: it switches to its own resolution at start and back to the
// player's at exit. This is the data and the routines of the hidden screen-resolution window, over the
// installed display modes. (The task bar is kept out of the way by the main window's full-screen lock
// alone, see setFullscreenLock.)

using displayMode = platform::DisplayMode;

class ScreenRes {
 public:
  // Every mode the driver reports for the primary display, in its order; rebuilt by chooseMenuMode.
  std::vector<displayMode> displayModes;
  displayMode currentMode;  // the last result of readCurrentMode
  displayMode savedMode;    // the player's mode found at start, put back at exit
  displayMode menuMode;     // 1024 x 768 x 32 at the refresh rate chooseMenuMode picked

  // Reads the mode in use and keeps it as currentMode. On failure logs code 121 with the reason and
  // returns currentMode unchanged. Where the mode is not ours to change, reads nothing and logs the
  // notice of modeIsOurs instead.
  displayMode readCurrentMode();
  // displayModes := the driver's modes 0, 1, 2, ... up to the first it does not have.
  void enumDisplayModes();
  // menuMode := 1024 x 768 x 32 at the highest refresh rate above 15 and at most 100 Hz that the
  // driver offers for it; 15 when it offers none.
  void chooseMenuMode();
  // Changes the mode for this session only; true on success.
  bool setDisplayMode(int32_t width, int32_t height, int32_t bits, int32_t refresh);
  // setDisplayMode with menuMode; on failure logs code 136 and returns false (the mode stays). Where
  // the mode is not ours to change, tries nothing and returns false without a further entry.
  bool applyMenuMode();
  // setDisplayMode with savedMode when the menu's switch changed the mode; on failure logs code 137
  // and returns false (the mode stays). With nothing switched there is nothing to put back: true.
  bool restoreDisplayMode();

  // False where the display's mode is not the program's to change (a Wayland compositor's, Xwayland's).
  // The first answer is kept for the run and a false one is logged once, as a notice: the menu then
  // simply runs in the desktop's mode.
  bool modeIsOurs();

 private:
  std::optional<bool> ours_;
  bool switched_ = false;  // the display runs in a mode we set and savedMode is to come back
};
