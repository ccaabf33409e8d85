#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The display modes of the primary display: what the driver offers, what is set now, and a change for
// this session only. The real one speaks XRandR to the X display the menu runs on; tests install a
// fake, so no test ever changes a real display.
#include "platform/scopedInstall.h"

namespace platform {

struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;     // bits per pixel
  int32_t refresh = 0;  // vertical refresh, whole Hz

  bool operator==(const DisplayMode&) const = default;
};

class DisplayModes {
 public:
  virtual ~DisplayModes();
  // The driver's mode list, in its order; nullopt past the end (and for every index without a display).
  virtual std::optional<DisplayMode> modeAt(int index) = 0;
  // The mode in use now, or nullopt with the reason in error.
  virtual std::optional<DisplayMode> current(std::string& error) = 0;
  // Switches to mode for this session only (nothing is stored); true when the change took effect.
  virtual bool set(const DisplayMode& mode) = 0;
  // False, with the reason in why, where the display's mode is not this program's to change at all:
  // a Wayland compositor keeps it to itself, natively and through Xwayland alike. That is the desktop
  // as it is, not a failure; an X display that cannot be reached is a failure and counts as switchable.
  virtual bool switchable(std::string& why) = 0;
};

// XRandR on the primary output of the X display in DISPLAY (the first output that shows a picture when
// none is marked primary). bits = bits per pixel of the screen's depth; refresh = rounded Hz.
class XrandrDisplayModes : public DisplayModes {
 public:
  XrandrDisplayModes();
  ~XrandrDisplayModes() override;
  XrandrDisplayModes(const XrandrDisplayModes&) = delete;
  XrandrDisplayModes& operator=(const XrandrDisplayModes&) = delete;

  std::optional<DisplayMode> modeAt(int index) override;
  std::optional<DisplayMode> current(std::string& error) override;
  bool set(const DisplayMode& mode) override;
  // Not on Qt's other platforms (Wayland, offscreen) and not on Xwayland, which refuses every change.
  bool switchable(std::string& why) override;

 private:
  struct Impl;
  Impl* impl_;
};

// True when the menu's windows live on an X display: DISPLAY is set and Qt, when it runs with a GUI,
// uses its X platform. On Qt's offscreen platform or on Wayland the desktop is not ours to change, even
// when an X server happens to be reachable.
bool onXDisplay();

// The display modes in use. Until one is installed, the XRandR one.
DisplayModes& systemDisplayModes();
// Installs d (not owned; null restores the real one) and returns the installed one it replaced (null
// when that was the real one).
DisplayModes* setSystemDisplayModes(DisplayModes* d);

// Installs display modes for the lifetime of a scope (tests).
using ScopedDisplayModes = ScopedInstall<DisplayModes, setSystemDisplayModes>;

}  // namespace platform
