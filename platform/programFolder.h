#pragma once
#include <string>
#include <string_view>

// Every file the menu uses lies in and below the folder that holds the running executable, never the
// working directory: the player may start the menu from anywhere.
namespace platform {

// The folder of the running executable, with a trailing '/'.
const std::string& programFolder();

// Tests lay out a program folder of their own in a temporary directory and point the program at it.
void setProgramFolder(std::string folder);

// programFolder() + relative (relative uses '/').
std::string programPath(std::string_view relative);

}  // namespace platform
