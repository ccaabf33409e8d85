#pragma once
#include <string>

// The name of the profile whose settings are in varnix.ini; empty until the player has chosen one.
// The profile dialog owns it; closing the settings reads it to refresh that profile's file.
extern std::string currentProfile;
