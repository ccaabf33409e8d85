#pragma once

namespace pontel {

// Sends text (with its zero byte) to the menu's main window. True when the window was found, whether
// or not the send then went through; every failure is shown in the engine's message box.
bool sendToMenu(const char* text);

}  // namespace pontel
