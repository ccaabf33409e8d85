#pragma once
#include <functional>

// The menu changes the desktop (display mode, task bar) and only puts it back on its way out. A plain
// interrupt or termination request must take that way out too instead of ending the process where it
// stands.
namespace platform {

// From now on SIGINT and SIGTERM run cleanup on the event loop of the thread that called this (the UI
// thread, with a QCoreApplication existing), once, and then ask the application to quit. A second
// signal that arrives before the first was handled ends the process at once: a menu whose event loop
// hangs can still be stopped. Calling this again replaces the cleanup.
void runOnTermination(std::function<void()> cleanup);

}  // namespace platform
