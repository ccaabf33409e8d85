#pragma once
#include <string>
#include <string_view>
#include <vector>

// Starting another program, the engine above all. A program is always started as {file, argument list,
// working directory}, never as a joined text handed to a shell: a blank or a shell character in a
// player's or session's name can then never turn into a second command.
namespace platform {

// Starts file with args (argv[1..]; argv[0] is file) in workingDir and returns once the new process
// exists and runs file. The process is not waited on and no handle is kept; its exit status is collected
// in the background so it never lingers as a zombie. On failure error holds the system's text.
bool launchProcess(const std::string& file, const std::vector<std::string>& args, const std::string& workingDir,
                   std::string& error);
// The same with environment, "NAME=value" entries, added to ours; an entry of ours by the same name gives
// way to the one given.
bool launchProcess(const std::string& file, const std::vector<std::string>& args, const std::string& workingDir,
                   const std::vector<std::string>& environment, std::string& error);

// The program called name as a shell would find it: the first executable file of that name in the
// folders of PATH. Folders given relative to the working directory (an empty entry among them) are
// passed over: what they hold depends on where we stand, and we stand in the program folder. Empty when
// there is none.
std::string findOnPath(std::string_view name);

// What kind of Windows program a file is, read from its headers: none (not one), 32-bit, 64-bit, or one
// whose headers do not say (cut short, another machine).
enum class WindowsProgram { none, bits32, bits64, unknown };
WindowsProgram windowsProgram(const std::string& file);

// The Wine that runs a Windows program of that kind, or empty. A 64-bit program goes to Wine's 64-bit
// loader itself where there is one (wine64 on PATH, or where Debian's wine64 package keeps it, outside
// PATH), else to the wine launcher; a 32-bit one, and one whose kind is not known, needs the launcher,
// which hands it to Wine's 32-bit half (Debian's wine32).
std::string wineFor(WindowsProgram kind);

// A parameter text split at blanks into arguments. A run of blanks separates two arguments and never
// gives an empty one; nothing is quoted.
std::vector<std::string> splitAtBlanks(std::string_view text);

}  // namespace platform
