// A panel of the test's own, as a desktop's task bar is: a dock window along the bottom edge of the
// screen that reserves its strip (_NET_WM_STRUT_PARTIAL), so the window manager takes it out of the
// work area, and that is stacked over ordinary windows, as XFCE's task bar is (it asks for no above
// state: a panel that does covers even the focused full-screen window under xfwm4). Prints its window id once it is mapped and stays until it is ended.
// usage: panel HEIGHT
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int height = argc > 1 ? std::atoi(argv[1]) : 30;
  Display* d = XOpenDisplay(nullptr);
  if (!d || height <= 0) {
    std::fprintf(stderr, "usage: panel HEIGHT (with a display)\n");
    return 2;
  }
  const int screen = DefaultScreen(d);
  const int width = DisplayWidth(d, screen);
  const int top = DisplayHeight(d, screen) - height;
  const Window root = RootWindow(d, screen);
  const Window w = XCreateSimpleWindow(d, root, 0, top, width, height, 0, 0, 0x336699);
  XStoreName(d, w, "test panel");

  const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
  // left, right, top, bottom, then the start and end of each edge's strip
  const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 12);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 4);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = 0;
  hints.y = top;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(d, w, &hints);

  XSelectInput(d, w, StructureNotifyMask);
  XMapWindow(d, w);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify) {
      std::printf("0x%lx\n", w);
      std::fflush(stdout);
    }
  }
}
