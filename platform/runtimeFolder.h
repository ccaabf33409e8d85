#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// The user's private runtime folder: where the single-instance lock and the copy-data endpoints live.
// Nobody else may enter it, so no other user of the machine can take the lock first, bind an endpoint
// under our name or connect to ours. The engine's plug-in links this file too, so it uses nothing but
// the C library.
namespace platform {

// What a folder's own lstat data says about it as a private folder.
enum class FolderVerdict { fit, missing, notAFolder, otherOwner, openToOthers };

// Judges lstat data for a folder that uid alone may use: a real folder (a symbolic link is not one),
// owned by uid, with no access at all for group and others.
FolderVerdict judgePrivateFolder(const struct stat& info, uid_t uid);

// The reason a verdict gives, for the log ("" for fit).
const char* folderVerdictText(FolderVerdict verdict);

struct RuntimeFolder {
  std::string path;   // empty when no folder could be used
  std::string error;  // why not, naming the folder ("the private runtime folder … is refused: …")
  explicit operator bool() const { return !path.empty(); }
};

// xdgRuntimeDir when it is a fit folder of uid's, else <tmpDir>/varnix-<uid> (tmpDir: "/tmp" when
// empty or not absolute), made mode 0700 when missing and checked like the first. Never follows a
// link, never widens or narrows a folder it did not make: a folder that fails the check is refused.
RuntimeFolder privateRuntimeFolder(const char* xdgRuntimeDir, const char* tmpDir, uid_t uid);

// The folder of this process: XDG_RUNTIME_DIR, TMPDIR and the effective user id.
RuntimeFolder privateRuntimeFolder();
// The same for uid, for a caller that already knows its effective user id.
RuntimeFolder privateRuntimeFolder(uid_t uid);

}  // namespace platform
