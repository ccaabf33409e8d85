#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// The user panel of the main window's status bar: "user: " + name.
void showUser(const std::string& name);
// Shows the background picture menu/menuBack_<code>.bmp (three '0'/'1' characters).
void loadBackground(const std::string& code);
// Shows the background of the player's single-player progress. The progress record is read by the
// single-player logic, which stands above the profile dialog that shows it after a change of profile.
void showProgressBackground();
// The menu music.
void startMusic();
void stopMusic();
// An engine the menu started runs (true) or has closed (false): while it runs, its window may come
// in front of the menu's full-screen window.
void engineInFront(bool inFront);

// The way back to the menu for an engine that cannot reach the socket file (a Windows one under Wine):
// the port of the main window's loopback endpoint and a token for this start alone; tokens of earlier
// starts count no more. Nothing, with error, when there is no such way.
struct EngineChannel {
  uint16_t port = 0;
  std::string token;
};
std::optional<EngineChannel> openEngineChannel(std::string& error);

// The main window installs what it does for the calls above.
struct MainWindowServices {
  std::function<void(const std::string&)> showUser;
  std::function<void(const std::string&)> loadBackground;
  std::function<void()> showProgressBackground;
  std::function<void()> startMusic;
  std::function<void()> stopMusic;
  std::function<void(bool)> engineInFront;
  std::function<std::optional<EngineChannel>(std::string& error)> openEngineChannel;
};
void setMainWindowServices(MainWindowServices services);
// Replaces only the music hooks, leaving the other services as they are.
void setMusicHooks(std::function<void()> start, std::function<void()> stop);
// Replaces only the engine channel, leaving the other services as they are.
void setEngineChannelHook(std::function<std::optional<EngineChannel>(std::string& error)> open);
