#pragma once

// The program: the single-instance guard, the splash, every window created once in its fixed order and
// localised, then the main window's last start-up steps and the event loop. Returns the exit code.
int runMenu(int argc, char** argv);

// The name of the guard that keeps a second copy from starting.
inline constexpr const char* instanceMutexName = "[{5010BD68-0EA9-4760-96A2-2AB5D9BEBD6D}]";

// Creates windows 2 to 29 with their progress steps, as the start-up does (tests build the same house).
// Returns false when the main window asked to end the start.
bool createWindows();
void localizeWindows();
