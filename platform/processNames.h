#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

// A snapshot of the names of one user's running processes, to recognise an engine this user started,
// from wherever it was started. Another user's game on the same machine is none of this player's
// business: it must not keep this player from starting one.
namespace platform {

// For every process under procRoot ("/proc" on a running system; tests pass a folder tree of their own
// shaped like it) whose real user id, as the "Uid:" line of <pid>/status gives it, is owner: the base
// name of the executable that <pid>/exe points to, and the base name of the first argument in
// <pid>/cmdline, each lower-cased. Base names are cut at '/' and at '\', so a program run under Wine as
// C:\...\NAME.EXE yields "name.exe". A process whose entries cannot be read (one that ended meanwhile,
// or one that made itself unreadable) contributes what could be read, possibly nothing; one whose owner
// cannot be read contributes nothing.
std::vector<std::string> processNames(const std::string& procRoot = "/proc", uid_t owner = ::getuid());

}  // namespace platform
