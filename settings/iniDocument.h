#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The settings file format: "[section]" lines followed by "key=value" lines, names compared without
// regard to letter case. A document keeps every line as it came, so that a write changes only the
// line it must and comments, order and blank lines survive untouched. Text is Windows-1252 bytes.
//
// A value reads as the platform's profile reader gives it to every program that shares the file, the
// engine among them: blanks and tabs at both ends are removed, and then one pair of matching quotes
// around what is left ("..." or '...'), so that quotes can keep blanks at a value's ends. A lone or
// mismatched quote is part of the value.
//
// An editor may put a UTF-8 byte-order mark in front of the first line. It is no part of that line
// (else it would hide the first section, and a write would add the section a second time), and it is
// kept where it was when the document is written back.
namespace settings {

// Compares two names the way the settings files do: without regard to letter case, ASCII and the
// Windows-1252 letters alike.
bool sameName(std::string_view a, std::string_view b);

std::string trimBlanks(std::string_view s);

// The text a stored value reads as (see above).
std::string valueText(std::string_view raw);

class IniDocument {
 public:
  IniDocument() = default;
  static IniDocument parse(std::string_view bytes);

  // The raw text after the first '=' of the first matching key of the first matching section.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // That value as a reader gets it: valueText of the raw text.
  std::optional<std::string> text(std::string_view section, std::string_view key) const;
  bool hasSection(std::string_view section) const;
  // The names a reader can reach, each once as first spelled, in file order: the sections, and the keys
  // of the first section of a name (a later section of the same name is never read).
  std::vector<std::string> sectionNames() const;
  std::vector<std::string> keyNames(std::string_view section) const;

  // Sets a value: an existing key keeps its line and spelling; a new key goes after the last key of its
  // section; a new section goes at the end of the file. New lines end with CR LF. A line break in a
  // section, key or value would start a line of its own, so it becomes a blank; so do the bytes that
  // the platform's profile reader reads otherwise than ours (NUL, vertical tab, form feed, 0x1A).
  void set(std::string_view section, std::string_view key, std::string_view value);

  std::string serialize() const;

 private:
  friend class IniIndex;
  enum class Kind { other, section, key };
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", "\r" or "" for a last line without one
    // Classified once when the line is made, so that lookups in a large file stay cheap.
    Kind kind = Kind::other;
    std::string name;  // section name or key name, trimmed
  };
  static Line makeLine(std::string text, std::string end);

  // Index of the header of the first section named so, or npos.
  size_t findSection(std::string_view section) const;

  std::string byteOrderMark_;  // the bytes in front of the first line, when there is one
  std::vector<Line> lines_;
};

// A document made for many lookups and no writes (the language file, read by every window at start):
// each name is found at once instead of by a walk over the lines, so the cost of a file grows with its
// size only. It answers exactly as the document does: the first section of a name, the first key of a
// name in it, names without regard to letter case.
class IniIndex {
 public:
  IniIndex() = default;
  explicit IniIndex(const IniDocument& document);

  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  std::optional<std::string> text(std::string_view section, std::string_view key) const;

 private:
  // Folded section name -> folded key name -> raw value.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

}  // namespace settings
