#include "displayModes.h"

#include <QCoreApplication>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

// Xlib last: its macros (None, Bool, Status, ...) would trip over Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {

DisplayModes::~DisplayModes() = default;

bool onXDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // A GUI application knows its platform; a core-only one has no windows and so no desktop to change.
    const QVariant name = app->property("platformName");
    return name.isValid() && name.toString() == QLatin1String("xcb");
  }
  return true;
}

namespace {

// Xlib's default error handler ends the process. A refused mode change must only fail the call, so
// every request we send runs under this trap, and a sync collects the answer.
int lastXError = 0;
int recordXError(Display*, XErrorEvent* e) {
  lastXError = e->error_code;
  return 0;
}

class XErrorTrap {
 public:
  XErrorTrap() : previous_(XSetErrorHandler(recordXError)) { lastXError = 0; }
  ~XErrorTrap() { XSetErrorHandler(previous_); }
  bool failed(Display* d) const {
    XSync(d, False);
    return lastXError != 0;
  }

 private:
  XErrorHandler previous_;
};

// One connection per call: a connection kept across a mode change would hold the screen's old size, and
// nothing is lost by closing it, as a mode change outlives the client that made it.
class Connection {
 public:
  Connection() {
    if (!onXDisplay()) {
      error_ = "no X display";
      return;
    }
    d_ = XOpenDisplay(nullptr);
    if (!d_) {
      error_ = std::string("cannot open X display ") + std::getenv("DISPLAY");
      return;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(d_, &event, &errorBase) || !XRRQueryVersion(d_, &major, &minor) ||
        (major == 1 && minor < 2)) {
      error_ = "the X display has no RandR 1.2";
      XCloseDisplay(d_);
      d_ = nullptr;
    }
  }
  ~Connection() {
    if (d_) XCloseDisplay(d_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return d_; }
  const std::string& error() const { return error_; }

 private:
  Display* d_ = nullptr;
  std::string error_;
};

// The output the menu runs on and the controller that drives it.
class PrimaryOutput {
 public:
  explicit PrimaryOutput(Display* d) : d_(d), root_(DefaultRootWindow(d)) {
    // The current resources: asking the driver to probe again can take long and makes screens flicker.
    res_ = XRRGetScreenResourcesCurrent(d_, root_);
    if (!res_) {
      error_ = "the X display reports no screen resources";
      return;
    }
    // The primary output when one is marked and shows a picture, else the first that does.
    const RROutput primary = XRRGetOutputPrimary(d_, root_);
    if (primary) pick(primary);
    for (int i = 0; !output_ && i < res_->noutput; ++i) pick(res_->outputs[i]);
    if (!output_) {
      error_ = "the X display has no active output";
      return;
    }
    crtc_ = XRRGetCrtcInfo(d_, res_, output_->crtc);
    if (!crtc_ || !crtc_->mode) error_ = "the primary output is switched off";
  }
  ~PrimaryOutput() {
    if (crtc_) XRRFreeCrtcInfo(crtc_);
    if (output_) XRRFreeOutputInfo(output_);
    if (res_) XRRFreeScreenResources(res_);
  }
  PrimaryOutput(const PrimaryOutput&) = delete;
  PrimaryOutput& operator=(const PrimaryOutput&) = delete;

  bool active() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  XRRScreenResources* resources() const { return res_; }
  XRROutputInfo* output() const { return output_; }
  XRRCrtcInfo* crtc() const { return crtc_; }
  RRCrtc crtcId() const { return output_ ? output_->crtc : 0; }

  const XRRModeInfo* modeInfo(RRMode id) const {
    for (int i = 0; res_ && i < res_->nmode; ++i) {
      if (res_->modes[i].id == id) return &res_->modes[i];
    }
    return nullptr;
  }

  // A mode as the player sees it: a turned screen swaps width and height.
  DisplayMode describe(const XRRModeInfo& m, int32_t bits) const {
    int32_t w = static_cast<int32_t>(m.width), h = static_cast<int32_t>(m.height);
    if (crtc_ && (crtc_->rotation & (RR_Rotate_90 | RR_Rotate_270))) std::swap(w, h);
    return {w, h, bits, refreshOf(m)};
  }

  static int32_t refreshOf(const XRRModeInfo& m) {
    double lines = m.vTotal;
    if (m.modeFlags & RR_DoubleScan) lines *= 2;
    if (m.modeFlags & RR_Interlace) lines /= 2;
    if (m.hTotal == 0 || lines == 0) return 0;  // 0: the driver's default rate
    return static_cast<int32_t>(std::lround(static_cast<double>(m.dotClock) / (m.hTotal * lines)));
  }

 private:
  void pick(RROutput id) {
    XRROutputInfo* info = XRRGetOutputInfo(d_, res_, id);
    if (info && info->crtc) {
      output_ = info;
    } else if (info) {
      XRRFreeOutputInfo(info);
    }
  }

  Display* d_;
  Window root_;
  XRRScreenResources* res_ = nullptr;
  XRROutputInfo* output_ = nullptr;
  XRRCrtcInfo* crtc_ = nullptr;
  std::string error_;
};

// Bits per pixel of the screen's depth: a depth of 24 is stored in 32-bit pixels, which is what a
// true-colour mode means to the player.
int32_t bitsPerPixel(Display* d) {
  const int depth = DefaultDepth(d, DefaultScreen(d));
  int count = 0;
  int bits = depth;
  if (XPixmapFormatValues* formats = XListPixmapFormats(d, &count)) {
    for (int i = 0; i < count; ++i) {
      if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    }
    XFree(formats);
  }
  return bits;
}

struct ScreenSize {
  int width = 0, height = 0;
};

ScreenSize rootSize(Display* d) {
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  XGetGeometry(d, DefaultRootWindow(d), &root, &x, &y, &w, &h, &border, &depth);
  return {static_cast<int>(w), static_cast<int>(h)};
}

// Resizes the screen keeping its dots per millimetre.
void setScreenSize(Display* d, ScreenSize from, ScreenSize to) {
  const int screen = DefaultScreen(d);
  const int mmW = from.width ? DisplayWidthMM(d, screen) * to.width / from.width : 0;
  const int mmH = from.height ? DisplayHeightMM(d, screen) * to.height / from.height : 0;
  XRRSetScreenSize(d, DefaultRootWindow(d), to.width, to.height, std::max(mmW, 1), std::max(mmH, 1));
}

}  // namespace

struct XrandrDisplayModes::Impl {
  std::vector<DisplayMode> list;  // read afresh by modeAt(0), the start of every enumeration
};

XrandrDisplayModes::XrandrDisplayModes() : impl_(new Impl) {}
XrandrDisplayModes::~XrandrDisplayModes() {
  delete impl_;
}

std::optional<DisplayMode> XrandrDisplayModes::modeAt(int index) {
  if (index < 0) return std::nullopt;
  if (index == 0) {
    impl_->list.clear();
    Connection c;
    if (!c.display()) return std::nullopt;
    PrimaryOutput out(c.display());
    if (!out.output()) return std::nullopt;
    const int32_t bits = bitsPerPixel(c.display());
    for (int i = 0; i < out.output()->nmode; ++i) {
      if (const XRRModeInfo* m = out.modeInfo(out.output()->modes[i])) impl_->list.push_back(out.describe(*m, bits));
    }
  }
  if (static_cast<size_t>(index) >= impl_->list.size()) return std::nullopt;
  return impl_->list[static_cast<size_t>(index)];
}

std::optional<DisplayMode> XrandrDisplayModes::current(std::string& error) {
  Connection c;
  if (!c.display()) {
    error = c.error();
    return std::nullopt;
  }
  PrimaryOutput out(c.display());
  const XRRModeInfo* m = out.active() ? out.modeInfo(out.crtc()->mode) : nullptr;
  if (!m) {
    error = out.active() ? "the primary output's mode is unknown" : out.error();
    return std::nullopt;
  }
  DisplayMode mode = out.describe(*m, bitsPerPixel(c.display()));
  mode.width = static_cast<int32_t>(out.crtc()->width);
  mode.height = static_cast<int32_t>(out.crtc()->height);
  return mode;
}

bool XrandrDisplayModes::set(const DisplayMode& wanted) {
  Connection c;
  Display* d = c.display();
  if (!d) return false;
  PrimaryOutput out(d);
  if (!out.active()) return false;
  // An X screen keeps its depth while it runs: only modes of that depth exist.
  if (wanted.bits != bitsPerPixel(d)) return false;

  RRMode modeId = 0;
  for (int i = 0; i < out.output()->nmode && !modeId; ++i) {
    const XRRModeInfo* m = out.modeInfo(out.output()->modes[i]);
    if (m && out.describe(*m, wanted.bits) == wanted) modeId = m->id;
  }
  if (!modeId) return false;
  if (modeId == out.crtc()->mode) return true;

  // The screen must hold every picture: grow it before the change, shrink it to fit after it.
  ScreenSize needed{wanted.width + out.crtc()->x, wanted.height + out.crtc()->y};
  XRRScreenResources* res = out.resources();
  for (int i = 0; i < res->ncrtc; ++i) {
    if (res->crtcs[i] == out.crtcId()) continue;
    if (XRRCrtcInfo* other = XRRGetCrtcInfo(d, res, res->crtcs[i])) {
      if (other->mode) {
        needed.width = std::max(needed.width, other->x + static_cast<int>(other->width));
        needed.height = std::max(needed.height, other->y + static_cast<int>(other->height));
      }
      XRRFreeCrtcInfo(other);
    }
  }
  int minW = 0, minH = 0, maxW = 0, maxH = 0;
  if (XRRGetScreenSizeRange(d, DefaultRootWindow(d), &minW, &minH, &maxW, &maxH)) {
    needed.width = std::max(needed.width, minW);
    needed.height = std::max(needed.height, minH);
  }

  XErrorTrap trap;
  XGrabServer(d);
  const ScreenSize before = rootSize(d);
  const ScreenSize grown{std::max(before.width, needed.width), std::max(before.height, needed.height)};
  if (grown.width != before.width || grown.height != before.height) setScreenSize(d, before, grown);
  const Status status = XRRSetCrtcConfig(d, res, out.crtcId(), CurrentTime, out.crtc()->x, out.crtc()->y, modeId,
                                         out.crtc()->rotation, out.crtc()->outputs, out.crtc()->noutput);
  const bool changed = status == RRSetConfigSuccess && !trap.failed(d);
  const ScreenSize after = changed ? needed : before;
  if (after.width != grown.width || after.height != grown.height) setScreenSize(d, grown, after);
  XUngrabServer(d);
  const bool clean = !trap.failed(d);
  return changed && clean;
}

bool XrandrDisplayModes::switchable(std::string& why) {
  if (!onXDisplay()) {
    const QCoreApplication* app = QCoreApplication::instance();
    const QString platform = app ? app->property("platformName").toString() : QString();
    if (platform.isEmpty() || platform == QLatin1String("xcb")) return true;  // no DISPLAY: a failure, told by current()
    why = "the menu runs on Qt's " + platform.toStdString() + " platform, where the compositor alone sets the display mode";
    return false;
  }
  Connection c;
  Display* d = c.display();
  if (!d) return true;
  // Xwayland answers RandR queries with the compositor's outputs (named XWAYLAND<n>) and refuses every
  // change; newer servers also announce themselves by an extension of that name.
  int opcode = 0, event = 0, error = 0;
  bool xwayland = XQueryExtension(d, "XWAYLAND", &opcode, &event, &error);
  PrimaryOutput out(d);
  if (!xwayland && out.output()) xwayland = std::string_view(out.output()->name, static_cast<size_t>(out.output()->nameLen)).starts_with("XWAYLAND");
  if (!xwayland) return true;
  why = "the X display is Xwayland, where the Wayland compositor alone sets the display mode";
  return false;
}

namespace {
XrandrDisplayModes& realDisplayModes() {
  static XrandrDisplayModes real;
  return real;
}
DisplayModes* installedDisplayModes = nullptr;
}  // namespace

DisplayModes& systemDisplayModes() {
  return installedDisplayModes ? *installedDisplayModes : realDisplayModes();
}

DisplayModes* setSystemDisplayModes(DisplayModes* d) {
  DisplayModes* previous = installedDisplayModes;
  installedDisplayModes = d;
  return previous;
}

}  // namespace platform
