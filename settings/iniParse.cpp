/*
 * Serves one shared settings object to the whole program and converts its stored text to numbers,
 * flags and strings and back. iniSetFile names the path, iniOpen checks it and makes the object
 * with its own copy of that path, and iniClose or iniRelease drops it. A read parses the file
 * again only when its stamp on disk has changed. A write edits a copy of the document, replaces
 * the file and only then keeps the copy.
 */
#include "iniParse.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "kit/languageTexts.h"
#include "platform/fileOps.h"
#include "platform/programFolder.h"
#include "settings/currentProfile.h"
#include "settings/errorMessages.h"
#include "settings/iniDocument.h"

using settings::IniDocument;

namespace {

// What identifies one version of the file on disk; when it changes, another program (the engine, a
// profile copy, a person with an editor) has written it and we read it again.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};

  // A failed stat gives the default stamp, so a file that stays missing compares equal to itself
  // and is not read again on each call.
  static FileStamp of(const std::string& path) {
    FileStamp s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    return s;
  }
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

struct SharedSettings {
  std::string path;
  IniDocument doc;
  FileStamp stamp;
  bool loaded = false;
  // False when the file exists but cannot be read: writing would replace what we could not see.
  bool writable = true;

  const IniDocument& document() {
    // The stamp is taken before the read. If another program writes in between, the stored stamp
    // is the older one and the next call reads again; a stamp taken afterwards would hide that
    // write.
    const FileStamp now = FileStamp::of(path);
    if (loaded && now == stamp) return doc;
    platform::ReadResult r = platform::readWholeFile(path);
    if (r.status == platform::ReadStatus::ok) {
      doc = IniDocument::parse(r.bytes);
      writable = true;
    } else {
      doc = IniDocument();
      // A missing file is an empty document that the first write may create; any other failure
      // blocks writes.
      writable = r.status == platform::ReadStatus::missing;
    }
    stamp = now;
    loaded = true;
    return doc;
  }

  bool write(std::string_view section, std::string_view key, std::string_view value) {
    // Called for its effect: it picks up what other programs wrote, so that the change is laid
    // over the newest text, and it brings writable up to date.
    document();
    if (!writable) return false;
    // The change goes into a copy, so a failed write leaves doc as the file still is.
    IniDocument changed = doc;
    changed.set(section, key, value);
    std::string bytes = changed.serialize();
    // A value written as it stands already changes no byte: the file is left as it is, without the
    // cost of a safe replacement (the start-up writes one such value before its first frame).
    if (bytes == doc.serialize()) return true;
    std::string error;
    if (!platform::writeFileAtomically(path, bytes, error)) return false;
    doc = std::move(changed);
    stamp = FileStamp::of(path);
    return true;
  }
};

std::string settingsPath;
std::optional<SharedSettings> shared;

std::optional<std::string> rawValue(std::string_view section, std::string_view key) {
  if (!shared) return std::nullopt;
  return shared->document().value(section, key);
}

// What every value reader starts from: the text as the engine reads it.
std::optional<std::string> storedText(std::string_view section, std::string_view key) {
  if (!shared) return std::nullopt;
  return shared->document().text(section, key);
}

}  // namespace

namespace settings {

// The whole trimmed text must be one number. from_chars takes a minus but no plus, so a plus is
// stepped over first: " +12 " gives 12. "12a" leaves a character over and 3000000000 does not fit
// an int, so both give nothing.
std::optional<int> parseInteger(std::string_view text) {
  const std::string t = trimBlanks(text);
  if (t.empty()) return std::nullopt;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  int v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e) return std::nullopt;
  return v;
}

// from_chars reads a point as the decimal sign whatever the locale, so "0.5" is a number and "0,5"
// is not. It also accepts the words inf and nan, which isfinite turns away.
std::optional<double> parseFloat(std::string_view text) {
  const std::string t = trimBlanks(text);
  if (t.empty()) return std::nullopt;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string formatFloat(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  if (ec != std::errc()) return "0";
  std::string s(buf, end);
  // The settings files spell exponents as 1E-5 and 1E20, not 1e-05 and 1e+20.
  const auto e = s.find('e');
  // "1e-05" splits into the mantissa "1", the sign "-" and "05", which loses its zero and gives
  // "1E-5"; a plus is dropped, so "1e+20" gives "1E20".
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    std::string sign;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
      if (exp[0] == '-') sign = "-";
      exp.erase(0, 1);
    }
    exp.erase(0, std::min(exp.find_first_not_of('0'), exp.size() - 1));
    s = mant + "E" + sign + exp;
  }
  return s;
}

}  // namespace settings

void iniSetFile(const std::string& path) {
  settingsPath = path;
}

const std::string& iniFilePath() {
  return settingsPath;
}

bool iniIsOpen() {
  return shared.has_value();
}

bool iniOpen() {
  // Opening while open replaces the earlier object, which is released without a profile refresh.
  shared.reset();
  bool usable = !settingsPath.empty();
  if (usable) {
    const auto slash = settingsPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : settingsPath.substr(0, slash + 1);
    const platform::ReadStatus st = platform::readWholeFile(settingsPath).status;
    // The file itself may be missing, since the first write creates it, but that write needs the
    // folder.
    usable = platform::isDirectory(folder) &&
             (st == platform::ReadStatus::ok || st == platform::ReadStatus::missing);
  }
  if (!usable) {
    settings::errorLog(settingsPath + "\r\n" + std::string(settings::err::createIni103));
    return false;
  }
  shared.emplace();
  shared->path = settingsPath;
  return true;
}

bool iniClose() {
  if (!shared) {
    settings::errorLog(settings::err::freeIni104, "no settings object is open");
    return false;
  }
  const std::string path = shared->path;
  shared.reset();

  // Without a current profile or a settings file there is nothing to copy, which counts as
  // success.
  if (settings::trimBlanks(currentProfile).empty() || !platform::fileExists(path)) return true;

  // The finished copy is renamed over the old profile, so the profile file never goes missing, not
  // even for a moment: a crash or the engine reading along finds the old copy or the new one.
  const std::string profileFile = platform::programPath("profiles/" + currentProfile + ".ini");
  std::string error;
  platform::WriteFailure why = platform::WriteFailure::none;
  if (!platform::copyFileAtomically(path, profileFile, error, &why)) {
    settings::errorLog(why == platform::WriteFailure::notReplaced ? settings::err::deleteOldProfile132
                                                                   : settings::err::writeProfile131,
                       error);
    return false;
  }
  return true;
}

bool iniRelease() {
  if (!shared) {
    settings::errorLog(settings::err::freeIni104, "no settings object is open");
    return false;
  }
  shared.reset();
  return true;
}

// Sessions must not overlap: iniOpen replaces the one shared object, so the end of an inner
// session would leave the outer one without any.
IniSession::IniSession(End end) : end_(end), open_(iniOpen()) {}

IniSession::~IniSession() {
  end();
}

bool IniSession::end() {
  if (!open_) return true;
  // Cleared before the release, so the destructor after an explicit end() does nothing, even if
  // the close failed.
  open_ = false;
  return end_ == End::close ? iniClose() : iniRelease();
}

bool iniWriteString(std::string_view section, std::string_view key, std::string_view text) {
  return shared && shared->write(section, key, text);
}

bool iniWriteInteger(std::string_view section, std::string_view key, int value) {
  return iniWriteString(section, key, std::to_string(value));
}

bool iniWriteFloat(std::string_view section, std::string_view key, double value) {
  return iniWriteString(section, key, settings::formatFloat(value));
}

bool iniWriteBool(std::string_view section, std::string_view key, bool value) {
  return iniWriteString(section, key, value ? "1" : "0");
}

// Text that is no integer counts like a missing key, so "", "12a" and "1.5" all give def.
int iniReadInteger(std::string_view section, std::string_view key, int def) {
  const auto text = storedText(section, key);
  if (!text) return def;
  return settings::parseInteger(*text).value_or(def);
}

unsigned char iniReadByte(std::string_view section, std::string_view key) {
  // Keeps the low eight bits instead of clamping: 256 gives 0 and -1 gives 255.
  return static_cast<unsigned char>(iniReadInteger(section, key, 0) & 0xFF);
}

// Any number but 0 is true, so "2" is; a word such as "true" is no number, reads as 0 and gives
// false.
bool iniReadBool(std::string_view section, std::string_view key) {
  return iniReadInteger(section, key, 0) != 0;
}

std::optional<double> iniReadFloat(std::string_view section, std::string_view key) {
  // A key that is there with an empty value is not missing: it gives no value, not 0.
  return settings::parseFloat(storedText(section, key).value_or("0"));
}

std::optional<std::string> iniReadRaw(std::string_view section, std::string_view key) {
  return rawValue(section, key);
}

std::string iniReadString(std::string_view section, std::string_view key) {
  return storedText(section, key).value_or("");
}

std::string iniReadStringDef(std::string_view section, std::string_view key, std::string_view def) {
  const auto text = storedText(section, key);
  // An empty stored value still wins over def, and only def is trimmed here.
  return text ? *text : settings::trimBlanks(def);
}

std::string defaultSettingsText() {
  std::string text = "\r\n";
  for (std::string_view line : defaultSettings) {
    if (settings::sameName(line, "END")) break;
    text.append(line).append("\r\n");
  }
  return text;
}

bool writeDefaultSettings(const std::string& path) {
  std::string error;
  if (!platform::writeFileAtomically(path, defaultSettingsText(), error)) {
    settings::errorLog(settings::err::createDefaultIni118, error);
    return false;
  }
  return true;
}

// message is set only on false; on true it keeps what the caller had in it. An empty text passes,
// and a blank is refused, so "my game" fails.
bool str_checkChars(std::string_view text, std::string& message) {
  static constexpr std::array<char, 18> forbidden = {
      '\\', '/', ':', ';', '*', '?', '"', '<', '>', '|', ' ',
      '\xF6', '\xE4', '\xFC', '#', '+', '~', '\x8D'};
  for (char c : forbidden) {
    if (text.find(c) == std::string_view::npos) continue;
    message = languageMessage(118) + "\r\n";
    for (char listed : forbidden) {
      message.push_back(' ');
      message.push_back(listed);
    }
    return false;
  }
  return true;
}
