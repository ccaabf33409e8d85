#pragma once
#include <functional>
#include <string>

class PictureList;

// The main window's services that dialogs need. The main window fills them at start; dialogs use them
// through this unit and never include the main window.

// Start-up switches of menu.ini [main], read once by the main window's creation.
struct MenuFlags {
  bool debugMode = false;
  bool noSkin = false;
  bool videoSwitch = false;  // = not noVideoSwitch
  bool noFullscreen = false;
  bool noMusic = false;
};
MenuFlags& menuFlags();

// True while an engine the menu started reports itself running.
extern bool engineStarted;
