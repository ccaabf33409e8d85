#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The engine launcher: every game start ends here. The engine is a program of its own, started with a
// command line of the caller's prefix and the switches built from the settings file; we never wait for
// it, what it does later arrives as its notifications.

// Starts file (normally enginePath()) with parameters followed directly by engineOptions(). A missing
// file is logged (code 143) and nothing else happens.
void engineRun(const std::string& parameters, const std::string& file);

// The callers' prefixes; level = the chosen map's position in its list + 1. Nothing is quoted: a session
// name with a blank reaches the engine as two words, and an empty one leaves " -sn " next to " -port ".
std::string singleplayerParameters(int level);
std::string hostParameters(int level, std::string_view sessionName, int gamePort);
// The client's carries no address: the engine finds its host in the [client] keys written when the
// client joined.
std::string clientParameters(int level);

// The option switches from [gfx] and [player], each beginning with a blank.
std::string engineOptions();

// Writes [server] run = 0 for the game, then starts file with the parameters split at blanks and the
// program folder as working directory. A Windows program (its file begins with "MZ") is started as
// the first argument of wine, found on PATH, with the same arguments after it, and with
// VARNIX_MENU_PORT and VARNIX_MENU_TOKEN in its environment: its plug-in's way back to the menu (see
// openEngineChannel), with a token fresh for this start. Without wine nothing is started and what to
// install is logged. On success the menu music stops (unless noMusic) and the menu
// lets the engine's window in front of it until the engine's close notification; on failure the
// system's error text is logged. True when the process was started.
bool engineLaunch(const std::string& file, const std::string& parameters);

// True while a process of this user's named acknex.exe (in any case, from any folder) exists. Another
// user's engine on the same machine does not count: it must not keep this player from a game.
bool engineIsRunning();

// bin/acknex.exe in the program folder.
std::string enginePath();

// What starts the process and what lists the running processes; platform::launchProcess and
// platform::processNames() until replaced (tests). A launcher put in is given the program and arguments
// (wine and the engine's, for a Windows engine) but not the environment, which only the real one passes. Each setter returns the one it replaced; an empty
// function restores the real one.
using EngineLauncher = std::function<bool(const std::string& file, const std::vector<std::string>& args,
                                          const std::string& workingDir, std::string& error)>;
EngineLauncher setEngineLauncher(EngineLauncher launcher);
using ProcessNamesSource = std::function<std::vector<std::string>()>;
ProcessNamesSource setProcessNamesSource(ProcessNamesSource source);
