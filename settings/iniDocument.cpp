#include "iniDocument.h"

namespace settings {
namespace {

constexpr size_t npos = std::string::npos;

unsigned char foldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Windows-1252 upper-case letters: À..Þ (without ×), Š, Œ, Ž, Ÿ.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(foldCase(static_cast<unsigned char>(c)));
  return out;
}

// What a write stores of a name or value: text that every reader of the file reads alike. A line break
// would start a line of its own; a NUL ends the text for the platform's profile reader (the engine
// reads only what comes before it); the vertical tab, form feed and DOS end-of-file mark are blanks to
// that reader, which trims them off a value's ends, but text to ours. Each becomes a blank, which all
// readers trim alike.
std::string oneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\r' || c == '\n' || c == '\0' || c == '\v' || c == '\f' || c == '\x1A') c = ' ';
  }
  return out;
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string trimBlanks(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string valueText(std::string_view raw) {
  std::string t = trimBlanks(raw);
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) {
    return t.substr(1, t.size() - 2);
  }
  return t;
}

IniDocument IniDocument::parse(std::string_view bytes) {
  IniDocument doc;
  constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
  if (bytes.substr(0, utf8Mark.size()) == utf8Mark) {
    doc.byteOrderMark_ = utf8Mark;
    bytes.remove_prefix(utf8Mark.size());
  }
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    std::string text;
    std::string lineEnd;
    if (end == npos) {
      text.assign(bytes.substr(pos));
      pos = bytes.size();
    } else {
      text.assign(bytes.substr(pos, end - pos));
      if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
        lineEnd = "\r\n";
        pos = end + 2;
      } else {
        lineEnd.assign(1, bytes[end]);
        pos = end + 1;
      }
    }
    doc.lines_.push_back(makeLine(std::move(text), std::move(lineEnd)));
  }
  return doc;
}

IniDocument::Line IniDocument::makeLine(std::string lineText, std::string lineEnd) {
  Line p;
  p.text = std::move(lineText);
  p.end = std::move(lineEnd);
  const std::string& text = p.text;
  size_t b = 0;
  while (b < text.size() && isBlank(text[b])) ++b;
  if (b == text.size() || text[b] == ';') return p;
  if (text[b] == '[') {
    const size_t close = text.find(']', b + 1);
    if (close != npos) {
      p.kind = Kind::section;
      p.name = trimBlanks(std::string_view(text).substr(b + 1, close - b - 1));
      return p;
    }
  }
  const size_t eq = text.find('=', b);
  if (eq != npos) {
    p.kind = Kind::key;
    p.name = trimBlanks(std::string_view(text).substr(b, eq - b));
  }
  return p;
}

size_t IniDocument::findSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& p = lines_[i];
    if (p.kind == Kind::section && sameName(p.name, section)) return i;
  }
  return npos;
}

bool IniDocument::hasSection(std::string_view section) const {
  return findSection(section) != npos;
}

namespace {

// Adds name unless a name the reader takes for the same is listed already.
void addOnce(std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    if (sameName(n, name)) return;
  }
  names.push_back(name);
}

}  // namespace

std::vector<std::string> IniDocument::sectionNames() const {
  std::vector<std::string> names;
  for (const Line& p : lines_) {
    if (p.kind == Kind::section) addOnce(names, p.name);
  }
  return names;
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const {
  std::vector<std::string> names;
  const size_t header = findSection(section);
  if (header == npos) return names;
  for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::section; ++i) {
    if (lines_[i].kind == Kind::key) addOnce(names, lines_[i].name);
  }
  return names;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
  const size_t header = findSection(section);
  if (header == npos) return std::nullopt;
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    const Line& p = lines_[i];
    if (p.kind == Kind::section) break;
    if (p.kind == Kind::key && sameName(p.name, key)) {
      const std::string& t = lines_[i].text;
      return t.substr(t.find('=') + 1);
    }
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::text(std::string_view section, std::string_view key) const {
  const auto raw = value(section, key);
  if (!raw) return std::nullopt;
  return valueText(*raw);
}

void IniDocument::set(std::string_view sectionIn, std::string_view keyIn, std::string_view valueIn) {
  const std::string section = oneLine(sectionIn);
  const std::string key = oneLine(keyIn);
  const std::string value = oneLine(valueIn);

  const size_t header = findSection(section);
  if (header == npos) {
    if (!lines_.empty()) {
      if (lines_.back().end.empty()) lines_.back().end = "\r\n";
      // Sections are set apart by a blank line, as the defaults file lays them out.
      if (!trimBlanks(lines_.back().text).empty()) lines_.push_back(makeLine("", "\r\n"));
    }
    lines_.push_back(makeLine("[" + section + "]", "\r\n"));
    lines_.push_back(makeLine(key + "=" + value, "\r\n"));
    return;
  }

  size_t lastKey = header;
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    const Line& p = lines_[i];
    if (p.kind == Kind::section) break;
    if (p.kind != Kind::key) continue;
    if (sameName(p.name, key)) {
      // The name is unchanged, so the classification still holds.
      std::string& t = lines_[i].text;
      t = t.substr(0, t.find('=') + 1) + value;
      return;
    }
    lastKey = i;
  }
  if (lines_[lastKey].end.empty()) lines_[lastKey].end = "\r\n";
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastKey) + 1, makeLine(key + "=" + value, "\r\n"));
}

std::string IniDocument::serialize() const {
  std::string out = byteOrderMark_;
  size_t total = out.size();
  for (const Line& l : lines_) total += l.text.size() + l.end.size();
  out.reserve(total);
  for (const Line& l : lines_) {
    out += l.text;
    out += l.end;
  }
  return out;
}

IniIndex::IniIndex(const IniDocument& document) {
  // Keys of a later section of a name already seen are never found, as a document never finds them.
  std::unordered_map<std::string, std::string>* current = nullptr;
  for (const IniDocument::Line& line : document.lines_) {
    if (line.kind == IniDocument::Kind::section) {
      const auto [where, isNew] = sections_.try_emplace(folded(line.name));
      current = isNew ? &where->second : nullptr;
    } else if (line.kind == IniDocument::Kind::key && current) {
      current->try_emplace(folded(line.name), line.text.substr(line.text.find('=') + 1));
    }
  }
}

std::optional<std::string> IniIndex::value(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(folded(section));
  if (s == sections_.end()) return std::nullopt;
  const auto k = s->second.find(folded(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::optional<std::string> IniIndex::text(std::string_view section, std::string_view key) const {
  const auto raw = value(section, key);
  if (!raw) return std::nullopt;
  return valueText(*raw);
}

}  // namespace settings
