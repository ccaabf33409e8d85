#include "singleRecord.h"

#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "settings/settingKeys.h"
#include "singleplayer/uEncrypt.h"

namespace {

std::string resetRecord() {
  // The player's medals are gone either way; a failed write only means the reset happens again at
  // the next read.
  settings::write(settings::keys::single::status, encryptString(emptySingleStatus));
  return std::string(emptySingleStatus);
}

}  // namespace

std::string decodeSingleStatus(std::string_view stored) {
  if (settings::trimBlanks(stored).empty()) return resetRecord();
  std::string plain = decryptString(stored);
  if (plain.find("-status") == std::string::npos) return resetRecord();
  return plain;
}

std::optional<std::array<int, 3>> parseSingleStatus(std::string_view plain) {
  if (plain.size() < 11) return std::nullopt;
  std::array<int, 3> sets{};
  for (std::size_t g = 0; g < sets.size(); ++g) {
    // Digits only: a sign would let a set go negative, and writing it back would shift the groups out
    // of their positions.
    int value = 0;
    for (const char c : plain.substr(g * 4, 3)) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    sets[g] = value;
  }
  return sets;
}

bool levelComplete(int medalSet) {
  return (medalSet & 31) == 31;
}

std::string str_zeroFill3(int n) {
  std::string text = std::to_string(n);
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return text;
}

std::string singleStatusText(const std::array<int, 3>& sets) {
  return str_zeroFill3(sets[0]) + "-" + str_zeroFill3(sets[1]) + "-" + str_zeroFill3(sets[2]) + "-status";
}
