#pragma once
#include <string>
#include <vector>

// A snapshot of the running processes' names, to recognise an engine whoever started it and from
// wherever it was started.
namespace platform {

// For every process under procRoot ("/proc" on a running system; tests pass a folder tree of their own
// shaped like it): the base name of the executable that /proc/<pid>/exe points to, and the base name of
// the first argument in /proc/<pid>/cmdline, each lower-cased. Base names are cut at '/' and at '\',
// so a program run under Wine as C:\...\NAME.EXE yields "name.exe". A process whose entries cannot be
// read (another user's, or one that ended meanwhile) contributes what could be read, possibly nothing.
std::vector<std::string> processNames(const std::string& procRoot = "/proc");

}  // namespace platform
