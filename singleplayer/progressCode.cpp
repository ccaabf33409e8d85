#include "progressCode.h"

#include "platform/fileOps.h"
#include "settings/iniParse.h"
#include "settings/settingKeys.h"
#include "singleplayer/singleRecord.h"

std::optional<std::string> progressCode() {
  std::string code = "000";
  if (!platform::fileExists(iniFilePath())) return code;

  // Released, not closed: during a profile change this runs before the new profile's name is recorded,
  // and a refresh would copy the new profile's settings over the old profile's file. The writes are in
  // the file already.
  const IniSession ini(IniSession::End::release);
  const std::string plain = decodeSingleStatus(settings::read(settings::keys::single::status));
  // Every reader of the record consumes a win the engine left behind, so it counts at most once.
  settings::write(settings::keys::single::result, "none");

  const auto sets = parseSingleStatus(plain);
  if (!sets) return std::nullopt;
  for (std::size_t i = 0; i < sets->size(); ++i) {
    if (levelComplete((*sets)[i])) code[i] = '1';
  }
  return code;
}
