#include "gameResoruces.h"

#include "platform/fileOps.h"
#include "platform/programFolder.h"

namespace {

const std::string missingText = "-1";

// Tables whose keys are "1".."N", stored at key - 1.
template <size_t N>
void loadNumbered(const settings::IniIndex& f, std::string_view section, std::array<std::string, N>& table) {
  for (size_t i = 0; i < N; ++i) table[i] = languageText(f, section, std::to_string(i + 1));
}

// Tables whose keys are a prefix followed by the index 0..N-1.
template <size_t N>
void loadIndexed(const settings::IniIndex& f, std::string_view section, std::string_view prefix,
                 std::array<std::string, N>& table) {
  for (size_t i = 0; i < N; ++i) table[i] = languageText(f, section, std::string(prefix) + std::to_string(i));
}

}  // namespace

const settings::IniIndex& loadLanguageFile(std::string_view fileName) {
  // Start-up localises some twenty windows from the same file one after the other: it is parsed and
  // indexed once for all of them, and again only when its bytes change.
  static std::string cachedPath;
  static std::string cachedBytes;
  static settings::IniIndex cachedDoc;
  static const settings::IniIndex none;
  const std::string path = platform::programPath(fileName);
  platform::ReadResult r = platform::readWholeFile(path);
  if (r.status != platform::ReadStatus::ok) return none;
  if (path != cachedPath || r.bytes != cachedBytes) {
    cachedDoc = settings::IniIndex(settings::IniDocument::parse(r.bytes));
    cachedPath = path;
    cachedBytes = std::move(r.bytes);
  }
  return cachedDoc;
}

std::string languageText(const settings::IniIndex& file, std::string_view section, std::string_view key) {
  // Quotes around a text keep the blanks at its ends (a message that the program continues with a name
  // needs its trailing blank).
  return file.text(section, key).value_or(missingText);
}

void loadLanguageTables() {
  loadLanguageTablesFrom(loadLanguageFile("language.ini"));
}

void loadLanguageTablesFrom(const settings::IniIndex& f) {
  loadNumbered(f, "res_levelNames", res_levelNames);
  loadNumbered(f, "res_levelTexts", res_levelTexts);
  loadNumbered(f, "res_avatarNames", res_avatarNames);
  loadNumbered(f, "res_avatarTexts", res_avatarTexts);
  loadNumbered(f, "res_varnixNames", res_varnixNames);
  loadNumbered(f, "res_varnixTexts", res_varnixTexts);
  loadNumbered(f, "res_difficultStage", res_difficultStage);

  WindowTexts& w = res_windowTexts;
  loadIndexed(f, "FRM_multiplayer_sessionList", "LSV_sessions_Columns_", w.sessionListColumns);
  loadIndexed(f, "FRM_multiplayerLobby", "CBO_player_slot_", w.lobbySlotCaptions);
  loadIndexed(f, "FRM_optionsControls", "LSV_keys_Columns_", w.keyListColumns);
  loadIndexed(f, "FRM_optionsControls", "LSV_keys_value_", w.keyListActions);
  loadIndexed(f, "FRM_optionsGraphics", "CBO_gfxSheme_", w.gfxSchemeNames);
  loadIndexed(f, "FRM_optionsGraphics", "CBO_res_", w.resolutionNames);
  loadIndexed(f, "FRM_optionsGraphics", "CBO_depth_", w.depthNames);
  loadIndexed(f, "FRM_optionsGraphics", "CBO_viewDist_", w.viewDistNames);
  loadIndexed(f, "FRM_optionsGraphics", "CBO_partilceDetail_", w.particleDetailNames);
  loadIndexed(f, "FRM_optionsGraphics", "CBO_objectDetail_", w.objectDetailNames);
  loadIndexed(f, "FRM_optionsGraphics", "CBO_mipmapping_", w.mipmappingNames);
  w.profileListColumn = languageText(f, "FRM_profile", "LSV_profiles_Columns_0");

  for (int key = 100; key <= 200; ++key) {
    res_messages[static_cast<size_t>(key - 100)] = languageText(f, "res_messages", std::to_string(key));
  }

  w.refreshIdle = languageText(f, "FRM_multiplayer_sessionList", "BTN_refresh_1");
  w.refreshCollecting = languageText(f, "FRM_multiplayer_sessionList", "BTN_refresh_2");
  w.awaitingAtRest = languageText(f, "FRM_multiplayer_sessionList", "LBL_awaitingGameState_1");
  w.awaitingWaiting = languageText(f, "FRM_multiplayer_sessionList", "LBL_awaitingGameState_2");
  w.noSessionsNoNetwork = languageText(f, "FRM_multiplayer_sessionList", "LBL_noSessions_1");
  w.noSessionsNoAnswer = languageText(f, "FRM_multiplayer_sessionList", "LBL_noSessions_2");

  MsgDialogTexts& m = res_msgdialog;
  m.yes = languageText(f, "res_msgdialog", "yes");
  m.no = languageText(f, "res_msgdialog", "no");
  m.ok = languageText(f, "res_msgdialog", "ok");
  m.abort = languageText(f, "res_msgdialog", "abort");
  m.cancel = languageText(f, "res_msgdialog", "cancel");
  m.confirm = languageText(f, "res_msgdialog", "confirm");
}
