// The language file: whatever it holds, every table is filled, each text on one line, and a missing
// text is "-1".
#include <string>

#include "fuzzCheck.h"
#include "settings/iniDocument.h"
#include "shell/gameResoruces.h"

namespace {

template <class Table>
void checkTexts(const Table& table) {
  // Either character alone fails the check, since find_first_of looks for any one of the set.
  for (const std::string& t : table) FUZZ_CHECK(t.find_first_of("\r\n") == std::string::npos);
}

}  // namespace

// The tables are globals that outlast one input, so each load has to replace what the previous
// input left behind. The "-1" checks on the messages would catch a text carried over from an
// earlier run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const settings::IniDocument file =
      settings::IniDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  loadLanguageTablesFrom(settings::IniIndex(file));
  checkTexts(res_levelNames);
  checkTexts(res_levelTexts);
  checkTexts(res_avatarNames);
  checkTexts(res_avatarTexts);
  checkTexts(res_varnixNames);
  checkTexts(res_varnixTexts);
  checkTexts(res_difficultStage);
  checkTexts(res_messages);
  const WindowTexts& w = res_windowTexts;
  checkTexts(w.sessionListColumns);
  checkTexts(w.lobbySlotCaptions);
  checkTexts(w.keyListColumns);
  checkTexts(w.keyListActions);
  checkTexts(w.gfxSchemeNames);
  checkTexts(w.resolutionNames);
  checkTexts(w.depthNames);
  checkTexts(w.viewDistNames);
  checkTexts(w.particleDetailNames);
  checkTexts(w.objectDetailNames);
  checkTexts(w.mipmappingNames);
  // Ten keys are tried beyond each end of 100 to 200: 99 and 201, for example, must give "-1" even
  // when the file's res_messages section holds a text under that number.
  for (int key = 90; key <= 210; ++key) {
    const std::string& m = languageMessage(key);
    FUZZ_CHECK(m.find_first_of("\r\n") == std::string::npos);
    if (key < 100 || key > 200) FUZZ_CHECK(m == "-1");
    // A message the file does not hold reads as "-1".
    if (key >= 100 && key <= 200 && !file.value("res_messages", std::to_string(key))) FUZZ_CHECK(m == "-1");
  }
  return 0;
}
