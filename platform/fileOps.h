#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// File services the settings, profiles and logs stand on. Whole-file replacement is atomic: a
// temporary file beside the target is written, flushed and renamed over it, and the folder is flushed
// after the rename, so the engine reading the file, or a crash half-way, never sees half a file or no
// file at all. A crash can only leave the temporary file behind; its name follows one pattern of our
// own (".<target name>.partial-" and six letters or digits), so that the next start can sweep it.
namespace platform {

// Largest file we read whole. A settings or language file is a few kilobytes; anything beyond this is
// not one of ours and is treated as unreadable rather than loaded into memory.
inline constexpr std::size_t maxReadableFile = 16u * 1024u * 1024u;

enum class ReadStatus { ok, missing, notRegular, tooLarge, failed };

struct ReadResult {
  ReadStatus status = ReadStatus::failed;
  std::string bytes;
  std::string error;  // the system's text when status is failed
};

ReadResult readWholeFile(const std::string& path, std::size_t maxBytes = maxReadableFile);

// Why a replacement failed: the new bytes never became a finished file beside the target (unreadable
// source, no room, a folder that cannot be written), or the finished file could not take the target's
// place (a folder of that name, a rename the system refuses). The target is untouched either way.
enum class WriteFailure { none, notWritten, notReplaced };

// Replaces (or creates) path with bytes. Keeps the permission bits of a file it replaces.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         WriteFailure* why = nullptr);

bool copyFileAtomically(const std::string& from, const std::string& to, std::string& error,
                        WriteFailure* why = nullptr);

// True for a name that writeFileAtomically gives its temporary files.
bool isInterruptedWriteName(std::string_view fileName);

// Removes what interrupted replacements left in folder: regular files of this user whose names follow
// the temporary pattern, nothing else. Only safe while no write of ours is under way there, that is
// once this copy of the program holds the single-instance guard. Returns how many were removed.
int removeInterruptedWrites(const std::string& folder);

bool fileExists(const std::string& path);       // a regular file (or a link to one)
bool isDirectory(const std::string& path);
bool removeFile(const std::string& path, std::string& error);

// The system's text for an errno value.
std::string systemErrorText(int err);

}  // namespace platform
