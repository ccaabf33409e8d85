#include "desktop.h"

#include <algorithm>

#include "displayModes.h"

// Xlib last: its macros (None, Bool, Status, ...) would trip over other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace platform {

Desktop::~Desktop() = default;

namespace {

// Docks may vanish between listing and asking; Xlib's default error handler would end the menu then.
int lastXError = 0;
int recordXError(Display*, XErrorEvent* e) {
  lastXError = e->error_code;
  return 0;
}

// One connection per call, under an error trap; it flushes what we sent when it closes.
class Connection {
 public:
  Connection() {
    if (!onXDisplay()) return;
    d_ = XOpenDisplay(nullptr);
    if (d_) previous_ = XSetErrorHandler(recordXError);
  }
  ~Connection() {
    if (!d_) return;
    XSync(d_, False);
    XSetErrorHandler(previous_);
    XCloseDisplay(d_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return d_; }

 private:
  Display* d_ = nullptr;
  XErrorHandler previous_ = nullptr;
};

// The property's items of format 32 (Xlib hands them over as longs); empty when it is missing.
std::vector<unsigned long> property32(Display* d, Window w, Atom name, Atom type) {
  std::vector<unsigned long> items;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, name, 0, 1024, False, type, &actualType, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

// Every dock window: the window manager's clients and the top-level windows (a panel may manage its
// own placement and so never be a client), plus those we hid, which the manager may have let go.
std::vector<Window> docks(Display* d, const std::vector<unsigned long>& hidden) {
  std::vector<Window> found;
  const Atom windowType = XInternAtom(d, "_NET_WM_WINDOW_TYPE", True);
  const Atom dockType = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", True);
  if (windowType == None || dockType == None) return found;  // nobody ever named a dock

  const Window root = DefaultRootWindow(d);
  std::vector<Window> candidates(hidden.begin(), hidden.end());
  const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", True);
  if (clientList != None) {
    for (unsigned long w : property32(d, root, clientList, XA_WINDOW)) candidates.push_back(w);
  }
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, root, &rootReturn, &parent, &children, &count)) {
    candidates.insert(candidates.end(), children, children + count);
    if (children) XFree(children);
  }

  for (Window w : candidates) {
    if (std::find(found.begin(), found.end(), w) != found.end()) continue;
    const std::vector<unsigned long> types = property32(d, w, windowType, XA_ATOM);
    if (std::find(types.begin(), types.end(), dockType) != types.end()) found.push_back(w);
  }
  return found;
}

std::optional<Rect> placeOf(Display* d, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return std::nullopt;
  return Rect{x, y, x + a.width, y + a.height};
}

}  // namespace

std::optional<Rect> X11Desktop::taskbarRect() {
  Connection c;
  if (!c.display()) return std::nullopt;
  std::optional<Rect> best;
  for (Window w : docks(c.display(), hidden_)) {
    const std::optional<Rect> r = placeOf(c.display(), w);
    if (r && (!best || r->width() * r->height() > best->width() * best->height())) best = r;
  }
  return best;
}

void X11Desktop::setTaskbarVisible(bool visible) {
  Connection c;
  if (!c.display()) return;
  const std::vector<Window> all = docks(c.display(), hidden_);
  for (Window w : all) {
    if (visible) {
      XMapWindow(c.display(), w);
    } else {
      XUnmapWindow(c.display(), w);
    }
  }
  if (visible) {
    hidden_.clear();
  } else {
    hidden_.assign(all.begin(), all.end());
  }
}

void X11Desktop::setTaskbarEnabled(bool enabled) {
  Connection c;
  Display* d = c.display();
  int event = 0, error = 0;
  if (!d || !XShapeQueryExtension(d, &event, &error)) return;
  // X has no switch that disables a window; an empty input shape lets every click fall through it,
  // and no input shape at all gives the window its whole area back.
  for (Window w : docks(d, hidden_)) {
    if (enabled) {
      XShapeCombineMask(d, w, ShapeInput, 0, 0, None, ShapeSet);
    } else {
      XShapeCombineRectangles(d, w, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    }
  }
}

Size X11Desktop::screenSize() {
  Connection c;
  if (!c.display()) return {};
  // The root window's size now: the Display record keeps the size of when it connected.
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(c.display(), DefaultRootWindow(c.display()), &root, &x, &y, &w, &h, &border, &depth)) return {};
  return {static_cast<int>(w), static_cast<int>(h)};
}

void X11Desktop::setWorkArea(const Rect& area) {
  Connection c;
  Display* d = c.display();
  if (!d) return;
  const Atom workArea = XInternAtom(d, "_NET_WORKAREA", True);
  if (workArea == None) return;
  const Window root = DefaultRootWindow(d);
  // One x, y, width, height per virtual desktop; a desktop without a work area gets none from us.
  std::vector<unsigned long> values = property32(d, root, workArea, XA_CARDINAL);
  if (values.size() < 4) return;
  values.resize(values.size() / 4 * 4);
  for (size_t i = 0; i < values.size(); i += 4) {
    values[i] = static_cast<unsigned long>(area.left);
    values[i + 1] = static_cast<unsigned long>(area.top);
    values[i + 2] = static_cast<unsigned long>(std::max(area.width(), 0));
    values[i + 3] = static_cast<unsigned long>(std::max(area.height(), 0));
  }
  // Every client that watches the root window hears of the change through its property event.
  XChangeProperty(d, root, workArea, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

void X11Desktop::setScreenSaverRunning(bool) {
  // X has no such signal: the window manager's own task switching keys are not the menu's to block.
}

namespace {
X11Desktop& realDesktop() {
  static X11Desktop real;
  return real;
}
Desktop* installedDesktop = nullptr;

std::string flag(bool b) {
  return b ? "1" : "0";
}
}  // namespace

Desktop& systemDesktop() {
  return installedDesktop ? *installedDesktop : realDesktop();
}

Desktop* setSystemDesktop(Desktop* d) {
  Desktop* previous = installedDesktop;
  installedDesktop = d;
  return previous;
}

std::optional<Rect> FakeDesktop::taskbarRect() {
  calls.push_back("taskbarRect");
  return taskbar;
}

void FakeDesktop::setTaskbarVisible(bool visible) {
  calls.push_back("taskbarVisible " + flag(visible));
  taskbarVisible = visible;
}

void FakeDesktop::setTaskbarEnabled(bool enabled) {
  calls.push_back("taskbarEnabled " + flag(enabled));
  taskbarEnabled = enabled;
}

Size FakeDesktop::screenSize() {
  return screen;
}

void FakeDesktop::setWorkArea(const Rect& area) {
  calls.push_back("workArea " + std::to_string(area.left) + "," + std::to_string(area.top) + "," +
                  std::to_string(area.right) + "," + std::to_string(area.bottom));
  workArea = area;
}

void FakeDesktop::setScreenSaverRunning(bool running) {
  calls.push_back("screenSaverRunning " + flag(running));
  screenSaverRunning = running;
}

}  // namespace platform
