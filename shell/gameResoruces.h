#pragma once
#include <string>
#include <string_view>

#include "kit/languageTexts.h"
#include "settings/iniDocument.h"

// The language: the text tables of kit/languageTexts.h, filled once at start from language.ini in the
// program folder, and the reading of the language file for them and for the windows' own texts. Every
// text read defaults to "-1", so a missing file, section or key shows as "-1" wherever it is used.

// Fills every text table from language.ini in the program folder.
void loadLanguageTables();
// The same from a language file already read.
void loadLanguageTablesFrom(const settings::IniIndex& file);

// The language file by name in the program folder; empty when missing or unreadable. The reference
// holds until the next call.
const settings::IniIndex& loadLanguageFile(std::string_view fileName);

// A text of the language file, trimmed like the platform's profile reader does (quotes around it keep
// its blanks), or "-1".
std::string languageText(const settings::IniIndex& file, std::string_view section, std::string_view key);
