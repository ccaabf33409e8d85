// The settings file round trip: whatever a file holds, reading and writing it back changes nothing, and
// setting one value changes that value's line only.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzzCheck.h"
#include "settings/iniDocument.h"

using settings::IniDocument;

namespace {

// The texts of a file's lines, without their ends: what a reader of lines sees.
std::vector<std::string> lineTexts(const std::string& bytes) {
  std::vector<std::string> out;
  size_t pos = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (pos < bytes.size()) {
    const size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string::npos) {
      out.push_back(bytes.substr(pos));
      break;
    }
    out.push_back(bytes.substr(pos, end - pos));
    pos = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

size_t commonSubsequence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<size_t> row(b.size() + 1, 0), prev(b.size() + 1, 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    std::swap(row, prev);
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
    }
  }
  return row[b.size()];
}

// The bytes a write turns into blanks: line breaks, and those the platform's profile reader reads
// otherwise than ours.
bool becomesBlank(char c) {
  return c == '\r' || c == '\n' || c == '\0' || c == '\v' || c == '\f' || c == '\x1A';
}

// A section or key name as a dialog uses one: no blanks at its ends, nothing that starts a comment or a
// section, no '=' or ']' (those can never be part of a name a reader finds), no byte a write changes.
std::string nameFrom(FuzzedDataProvider& in) {
  std::string s = in.ConsumeRandomLengthString(12);
  s.erase(std::remove_if(s.begin(), s.end(),
                         [](char c) { return c == '=' || c == ']' || c == '[' || becomesBlank(c); }),
          s.end());
  s = settings::trimBlanks(s);
  if (s.empty() || s[0] == ';') s = "k" + s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  FuzzedDataProvider in(data, size);
  const std::string section = nameFrom(in);
  const std::string key = nameFrom(in);
  const std::string value = in.ConsumeRandomLengthString(64);
  const std::string file = in.ConsumeRemainingBytesAsString();

  const IniDocument doc = IniDocument::parse(file);
  // Untouched, a file is written back byte for byte.
  FUZZ_CHECK(doc.serialize() == file);

  IniDocument changed = doc;
  changed.set(section, key, value);
  const std::string written = changed.serialize();
  const IniDocument reread = IniDocument::parse(written);
  FUZZ_CHECK(reread.serialize() == written);

  // The value reads back as written: exactly when it needs no trimming, else as a reader trims it; a
  // line break or a byte the profile API reads otherwise became a blank.
  std::string oneLine = value;
  std::replace_if(oneLine.begin(), oneLine.end(), becomesBlank, ' ');
  FUZZ_CHECK(reread.value(section, key) == oneLine);
  FUZZ_CHECK(reread.text(section, key) == settings::valueText(oneLine));
  // Without blanks at its ends or a pair of quotes around it, a value reads back exactly as written.
  if (oneLine == value && settings::valueText(value) == value) FUZZ_CHECK(reread.text(section, key) == value);
  // The other values of the section read as before.
  for (const char* other : {"name", "x", "1", "port"}) {
    if (!settings::sameName(other, key)) FUZZ_CHECK(reread.text(section, other) == doc.text(section, other));
  }

  // Every other line survives, in order: at most the one line of the key changed, and at most a blank
  // line, a section header and the key were added.
  const auto before = lineTexts(file);
  const auto after = lineTexts(written);
  if (before.size() <= 400) {
    const size_t kept = commonSubsequence(before, after);
    FUZZ_CHECK(kept + 1 >= before.size());
    FUZZ_CHECK(after.size() - kept <= 3);
    FUZZ_CHECK(after.size() >= before.size());
  }
  return 0;
}
