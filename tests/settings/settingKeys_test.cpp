// The declarations of the settings against the defaults file a new profile is made from: the file
// stays byte for byte as the engine knows it, so it is the declarations that must agree with it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "settings/iniParse.h"
#include "settings/settingKeys.h"

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "section/key" (lower case) -> the value as the defaults file holds it.
std::map<std::string, std::string> defaultValues() {
  std::map<std::string, std::string> out;
  std::string section;
  for (std::string_view line : defaultSettings) {
    if (line.empty() || line == "END") continue;
    if (line.front() == '[') {
      section = lower(line.substr(1, line.size() - 2));
      continue;
    }
    const size_t eq = line.find('=');
    out[section + "/" + lower(line.substr(0, eq))] = std::string(line.substr(eq + 1));
  }
  return out;
}

TEST(SettingKeys, EachInitialValueIsTheDefaultsFilesAndNoOtherKeyIsInIt) {
  const auto defaults = defaultValues();
  for (const settings::DeclaredKey& k : settings::declaredKeys()) {
    const std::string id = lower(k.section) + "/" + lower(k.name);
    const auto found = defaults.find(id);
    if (k.initialText) {
      ASSERT_NE(found, defaults.end()) << id << " is not in the defaults";
      EXPECT_EQ(found->second, *k.initialText) << id;
    } else {
      EXPECT_EQ(found, defaults.end()) << id << " is in the defaults but declared without a value";
    }
  }
}

TEST(SettingKeys, EachKeyIsDeclaredOnce) {
  std::set<std::string> seen;
  for (const settings::DeclaredKey& k : settings::declaredKeys()) {
    const std::string id = lower(k.section) + "/" + lower(k.name);
    EXPECT_TRUE(seen.insert(id).second) << id << " is declared twice";
  }
}

}  // namespace
