#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// File services the settings, profiles and logs stand on. Whole-file replacement is atomic: a
// temporary file beside the target is written, flushed and renamed over it, so the engine reading the
// file, or a crash half-way, never sees half a file.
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

// Replaces (or creates) path with bytes. Keeps the permission bits of a file it replaces.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

bool copyFileAtomically(const std::string& from, const std::string& to, std::string& error);

bool fileExists(const std::string& path);       // a regular file (or a link to one)
bool isDirectory(const std::string& path);
bool removeFile(const std::string& path, std::string& error);

// The system's text for an errno value.
std::string systemErrorText(int err);

}  // namespace platform
