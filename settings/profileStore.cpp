#include "profileStore.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "kit/languageTexts.h"
#include "platform/fileOps.h"
#include "platform/localTime.h"
#include "platform/programFolder.h"
#include "settings/errorMessages.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "settings/settingKeys.h"

namespace {

bool endsWithIniAnyCase(const std::string& file) {
  return file.size() >= 4 && settings::sameName(std::string_view(file).substr(file.size() - 4), ".ini");
}

bool isBlankChar(char c) {
  return c == ' ' || c == '\t';
}

// A name read from a file may only become a path when it could have been created as a profile.
bool usableAsProfileName(std::string_view name) {
  std::string unused;
  return !name.empty() && std::none_of(name.begin(), name.end(), isBlankChar) && str_checkChars(name, unused);
}

bool caseInsensitiveLess(const std::string& a, const std::string& b) {
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int x = fold(static_cast<unsigned char>(a[i]));
    const int y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Makes the folder profiles/ when it is missing. When it cannot be made, code 115 is logged with the
// system's reason, which is also handed back: the player is told why no profile can be created.
bool makeProfileFolder(std::string& reason) {
  const std::string folder = platform::programPath("profiles");
  if (platform::isDirectory(folder)) return true;
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  // Something that is not a folder holds the name.
  reason = platform::systemErrorText(errno == EEXIST ? ENOTDIR : errno);
  settings::errorLog(std::string(settings::err::createPath115) + "\r\n", reason);
  return false;
}

}  // namespace

std::string profileFilePath(std::string_view name) {
  return platform::programPath("profiles/" + std::string(name) + ".ini");
}

std::vector<std::string> loadProfileNames() {
  std::vector<std::string> names;
  const std::string folder = platform::programPath("profiles");
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    std::string reason;
    makeProfileFolder(reason);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string file = e->d_name;
    if (!endsWithIniAnyCase(file) || !platform::fileExists(folder + "/" + file)) continue;
    std::string name = file;
    const auto ext = name.find(".ini");
    if (ext != std::string::npos) name.erase(ext, 4);
    names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), caseInsensitiveLess);
  return names;
}

bool switchSettingsToProfile(std::string_view name) {
  const std::string settingsFile = platform::programPath("varnix.ini");
  std::string error;

  // The outgoing profile keeps what changed since the settings were last closed.
  if (platform::fileExists(settingsFile) || platform::isDirectory(settingsFile)) {
    const platform::ReadResult r = platform::readWholeFile(settingsFile);
    if (r.status != platform::ReadStatus::ok) {
      settings::errorLog(settings::err::createVarnixIni112, r.error);
      return false;
    }
    namespace player = settings::keys::player;
    const std::string outgoing =
        settings::IniDocument::parse(r.bytes).text(player::name.section, player::name.name).value_or("-1");
    if (usableAsProfileName(outgoing) && platform::fileExists(profileFilePath(outgoing)) &&
        !platform::copyFileAtomically(settingsFile, profileFilePath(outgoing), error)) {
      settings::errorLog(settings::err::storeOldProfile113, error);
      return false;
    }
  }

  // The chosen profile must be readable before the settings file is given up for it: a failed copy
  // must not leave the player without settings.
  const platform::ReadResult chosen = platform::readWholeFile(profileFilePath(name), std::string::npos / 2);
  if (chosen.status != platform::ReadStatus::ok) {
    settings::errorLog(settings::err::writeNewProfile114, chosen.error);
    return false;
  }
  // A read-only settings file is one the player protected: it is not given up, as the platform the
  // game was made for refuses to delete it. Anything else of that name (a link, a pipe) is replaced by
  // the rename, so there is never a moment without a settings file.
  struct stat st {};
  if (::lstat(settingsFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
    settings::errorLog(settings::err::deleteVarnixIni117, "the file is read-only");
    return false;
  }
  platform::WriteFailure why = platform::WriteFailure::none;
  if (!platform::writeFileAtomically(settingsFile, chosen.bytes, error, &why)) {
    settings::errorLog(why == platform::WriteFailure::notReplaced ? settings::err::deleteVarnixIni117
                                                                   : settings::err::writeNewProfile114,
                       error);
    return false;
  }
  return true;
}

namespace {

// Whether a profile of that name exists, its file name in any letter case: the profiles were first kept
// where file names ignore case, so "CAROL" beside carol.ini is the same profile, and two files that
// differ only in case would be one on a copy of the folder there.
bool profileNameTaken(std::string_view name) {
  if (platform::fileExists(profileFilePath(name)) || platform::isDirectory(profileFilePath(name))) return true;
  const std::string folder = platform::programPath("profiles");
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool taken = false;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view file = e->d_name;
    if (endsWithIniAnyCase(std::string(file)) && settings::sameName(file.substr(0, file.size() - 4), name)) {
      taken = true;
      break;
    }
  }
  ::closedir(dir);
  return taken;
}

}  // namespace

std::string checkNewProfileName(std::string_view name) {
  const std::string trimmed = settings::trimBlanks(name);
  if (trimmed.empty()) return languageMessage(120);
  if (std::any_of(name.begin(), name.end(), isBlankChar)) return languageMessage(121);
  if (trimmed.size() >= 16) return languageMessage(122);
  std::string message;
  if (!str_checkChars(name, message)) return message;
  if (profileNameTaken(trimmed)) return languageMessage(123);
  return {};
}

bool staysInProfileFolder(std::string_view name) {
  return !settings::trimBlanks(name).empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

NameRefusal checkRenamedProfileName(std::string_view name) {
  const std::string trimmed = settings::trimBlanks(name);
  // A name with a path separator can name no profile; the character check below refuses it.
  if (staysInProfileFolder(name) &&
      (platform::fileExists(profileFilePath(name)) || platform::isDirectory(profileFilePath(name)))) {
    return {languageMessage(123), true};
  }
  if (trimmed.size() >= 16) return {languageMessage(122), true};
  if (trimmed.empty()) return {languageMessage(120), false};
  if (std::any_of(name.begin(), name.end(), isBlankChar)) return {languageMessage(121), false};
  std::string message;
  if (!str_checkChars(name, message)) return {message, false};
  return {};
}

bool renameProfileFile(std::string_view from, std::string_view to) {
  if (!staysInProfileFolder(from) || !staysInProfileFolder(to)) return false;
  return std::rename(profileFilePath(from).c_str(), profileFilePath(to).c_str()) == 0;
}

bool writeNewProfile(std::string_view name, std::string& error) {
  // A folder that cannot be made is the reason the file cannot be written; the player hears that one.
  if (!makeProfileFolder(error)) return false;
  // Made whole in memory and written once: a profile file is never seen (by the list, the engine or
  // the next start after a crash) with the defaults but without its name.
  settings::IniDocument doc = settings::IniDocument::parse(defaultSettingsText());
  namespace keys = settings::keys;
  doc.set(keys::general::created.section, keys::general::created.name, platform::shortDateLongTimeNow());
  doc.set(keys::player::name.section, keys::player::name.name, name);
  return platform::writeFileAtomically(profileFilePath(name), doc.serialize(), error);
}

bool deleteProfileFile(std::string_view name) {
  std::string error;
  if (!platform::removeFile(profileFilePath(name), error)) {
    settings::errorLog(settings::err::deleteProfileFile116);
    return false;
  }
  return true;
}
