#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

// The settings access layer. Every dialog works on one shared settings object: iniOpen, then reads or
// writes, then iniClose. There is no cache between a write and the file: every write replaces the file
// at once (atomically), so the engine reading it sees each change. Text is Windows-1252 bytes.
//
// Readers give their defaults when the object is not open, the file is missing or unreadable, or the
// key is absent. Writers return false when the value could not be stored.

void iniSetFile(const std::string& path);
const std::string& iniFilePath();

bool iniOpen();
// Releases the shared object and refreshes the current profile's file with a copy of the settings file.
bool iniClose();
// Releases the shared object only, for a reader whose writes have already reached the file and that
// must not copy the settings over the current profile's file (it may run before currentProfile names
// the profile that the settings now belong to).
bool iniRelease();
bool iniIsOpen();

// One use of the shared settings object: opens it, and on every way out ends it, but only when this use
// opened it (a failed open has been logged already, and a close then would log a release that never
// was). While it is not open the readers give their defaults and the writers store nothing.
class IniSession {
 public:
  // close: iniClose with its profile refresh; release: iniRelease, for the readers described there.
  enum class End { close, release };
  explicit IniSession(End end = End::close);
  ~IniSession();
  IniSession(const IniSession&) = delete;
  IniSession& operator=(const IniSession&) = delete;

  bool opened() const { return open_; }
  // Ends the use now rather than at the end of the scope; true when there was nothing to end.
  bool end();

 private:
  End end_;
  bool open_;
};

bool iniWriteString(std::string_view section, std::string_view key, std::string_view text);
bool iniWriteInteger(std::string_view section, std::string_view key, int value);
bool iniWriteFloat(std::string_view section, std::string_view key, double value);
bool iniWriteBool(std::string_view section, std::string_view key, bool value);

int iniReadInteger(std::string_view section, std::string_view key, int def = 0);
unsigned char iniReadByte(std::string_view section, std::string_view key);
bool iniReadBool(std::string_view section, std::string_view key);
// A stored text that is not a number gives no value: the caller must decide, as 0 would look like a
// real setting. A missing key reads as 0.
[[nodiscard]] std::optional<double> iniReadFloat(std::string_view section, std::string_view key);
std::string iniReadString(std::string_view section, std::string_view key);
std::string iniReadStringDef(std::string_view section, std::string_view key, std::string_view def);
// The stored text exactly, blanks and quotes included, for an edit that shows and writes back what the
// file holds; nullopt when the key is missing. Every other reader reads the value as the engine does.
std::optional<std::string> iniReadRaw(std::string_view section, std::string_view key);

// The value encodings, shared with every other reader of our INI files.
namespace settings {
std::optional<int> parseInteger(std::string_view text);
std::optional<double> parseFloat(std::string_view text);
// Shortest general form with up to 15 significant digits and '.' whatever the locale.
std::string formatFloat(double value);
}  // namespace settings

// The default settings of a new profile: 123 numbered lines (index = line number - 1), ended by "END".
extern const std::array<std::string_view, 123> defaultSettings;

// An empty line and then the default lines up to "END", each ended by CR LF.
std::string defaultSettingsText();
// Writes defaultSettingsText as a new file at path.
bool writeDefaultSettings(const std::string& path);

// False when text holds one of the characters a file or session name must not contain; message then
// holds the player's explanation listing all of them.
bool str_checkChars(std::string_view text, std::string& message);
