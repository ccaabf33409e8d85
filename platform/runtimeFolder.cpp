#include "runtimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

FolderVerdict check(const std::string& path, uid_t uid, int& error) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    error = errno;
    return errno == ENOENT ? FolderVerdict::missing : FolderVerdict::notAFolder;
  }
  error = 0;
  return judgePrivateFolder(info, uid);
}

std::string refusal(const std::string& path, FolderVerdict verdict, int error) {
  std::string text = "the private runtime folder " + path + " is refused: ";
  text += error != 0 ? std::strerror(error) : folderVerdictText(verdict);
  return text;
}

// "/run/user/1000/" names the same folder, but lstat would follow a link given with a trailing slash.
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

FolderVerdict judgePrivateFolder(const struct stat& info, uid_t uid) {
  if (!S_ISDIR(info.st_mode)) return FolderVerdict::notAFolder;
  if (info.st_uid != uid) return FolderVerdict::otherOwner;
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) return FolderVerdict::openToOthers;
  return FolderVerdict::fit;
}

const char* folderVerdictText(FolderVerdict verdict) {
  switch (verdict) {
    case FolderVerdict::fit: return "";
    case FolderVerdict::missing: return "it does not exist";
    case FolderVerdict::notAFolder: return "it is not a folder (a link or a file)";
    case FolderVerdict::otherOwner: return "it belongs to another user";
    case FolderVerdict::openToOthers: return "other users have access to it";
  }
  return "";
}

RuntimeFolder privateRuntimeFolder(const char* xdgRuntimeDir, const char* tmpDir, uid_t uid) {
  int error = 0;
  if (xdgRuntimeDir && *xdgRuntimeDir == '/') {
    const std::string path = withoutTrailingSlashes(xdgRuntimeDir);
    if (check(path, uid, error) == FolderVerdict::fit) return {path, ""};
  }
  // Without a session's runtime folder, one of our own in the shared temporary folder, as long-lived
  // tools make theirs. Its name is known to everyone, so another user may have made it first: that
  // folder fails the check below and is never used.
  const std::string base = tmpDir && *tmpDir == '/' ? withoutTrailingSlashes(tmpDir) : "/tmp";
  const std::string path = (base == "/" ? "" : base) + "/varnix-" + std::to_string(uid);
  FolderVerdict verdict = check(path, uid, error);
  if (verdict == FolderVerdict::missing) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {"", refusal(path, verdict, errno)};
    verdict = check(path, uid, error);
  }
  if (verdict != FolderVerdict::fit) return {"", refusal(path, verdict, error)};
  return {path, ""};
}

RuntimeFolder privateRuntimeFolder() {
  return privateRuntimeFolder(::geteuid());
}

RuntimeFolder privateRuntimeFolder(uid_t uid) {
  return privateRuntimeFolder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), uid);
}

}  // namespace platform
