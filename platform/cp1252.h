#pragma once
#include <QString>
#include <string>
#include <string_view>

// Files and the wire hold Windows-1252 bytes; widgets hold QString. These two functions are the only
// place where the two meet.
namespace platform {

QString fromCp1252(std::string_view bytes);

// A character without a Windows-1252 byte becomes '?', which the name check refuses, so a name that
// cannot be stored never becomes a file name.
std::string toCp1252(const QString& text);

}  // namespace platform
