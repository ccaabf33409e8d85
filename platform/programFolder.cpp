#include "programFolder.h"

#include <filesystem>
#include <mutex>

namespace platform {
namespace {

std::mutex folderLock;
std::string folderOverride;
bool overridden = false;

std::string folderOfExecutable() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    return "./";
  }
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

const std::string& programFolder() {
  static const std::string fromExe = folderOfExecutable();
  std::lock_guard lock(folderLock);
  return overridden ? folderOverride : fromExe;
}

void setProgramFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::lock_guard lock(folderLock);
  folderOverride = std::move(folder);
  overridden = true;
}

std::string programPath(std::string_view relative) {
  return programFolder() + std::string(relative);
}

}  // namespace platform
