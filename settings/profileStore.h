#pragma once
#include <string>
#include <string_view>
#include <vector>

// The profile files below profiles/ and the rules that keep varnix.ini and them consistent. A profile
// name is a file name, so only names that pass every check of a new profile ever become a path.

// profiles/<name>.ini in the program folder.
std::string profileFilePath(std::string_view name);

// The profile names of the files in profiles/ that end in ".ini" (in any letter case), each being the
// file name with its first lower-case ".ini" removed; folders are skipped. Creates the folder when it
// is missing (code 115 and the system's reason when that fails). Sorted without regard to case.
std::vector<std::string> loadProfileNames();

// Stores varnix.ini into the outgoing profile's file and copies the named profile's file over
// varnix.ini (codes 112, 113, 117, 114). On failure nothing of any profile is lost and varnix.ini is
// left as it was.
bool switchSettingsToProfile(std::string_view name);

// The checks of a new profile's name, in their order; empty when the name is acceptable, else the text
// for the player.
std::string checkNewProfileName(std::string_view name);

// The checks of the name the player gives the current profile in the player options, in their order
// (an existing profile first, then length, blank, blanks inside, characters). Empty when the name is
// acceptable; focusName says whether the name field takes the focus after the refusal.
struct NameRefusal {
  std::string text;
  bool focusName = false;
};
NameRefusal checkRenamedProfileName(std::string_view name);

// Whether a name, checked or not, can only ever mean a file directly inside profiles/: not blank, no
// path separator, no NUL. A name read back from the settings file passes no other check.
bool staysInProfileFolder(std::string_view name);

// Moves profiles/<from>.ini to profiles/<to>.ini; false when there was nothing to move or the move
// failed (the settings are written under the new name all the same).
bool renameProfileFile(std::string_view from, std::string_view to);

// Writes the new profile's file: the default settings, then [general] created and [player] name; makes
// the folder first when it is missing. False with the system's reason when the folder cannot be made or
// the file cannot be written.
bool writeNewProfile(std::string_view name, std::string& error);

// Deletes profiles/<name>.ini (code 116 when that fails).
bool deleteProfileFile(std::string_view name);
