#pragma once
#include <array>
#include <string>

// The fixed text tables every window fills its lists and messages from. They live below every
// subsystem that shows them; the start-up fills them once from language.ini in the program folder
// (shell/gameResoruces.h says how). Texts are Windows-1252 bytes.

extern std::array<std::string, 6> res_levelNames;
extern std::array<std::string, 6> res_levelTexts;
extern std::array<std::string, 5> res_avatarNames;
extern std::array<std::string, 5> res_avatarTexts;
extern std::array<std::string, 5> res_varnixNames;  // craft names
extern std::array<std::string, 5> res_varnixTexts;  // craft descriptions
extern std::array<std::string, 3> res_difficultStage;
extern std::array<std::string, 101> res_messages;  // message key - 100

// Lists and captions the windows take from their own sections.
struct WindowTexts {
  std::array<std::string, 7> sessionListColumns;   // FRM_multiplayer_sessionList LSV_sessions_Columns_<i>
  std::array<std::string, 4> lobbySlotCaptions;    // FRM_multiplayerLobby CBO_player_slot_<i>
  std::array<std::string, 2> keyListColumns;       // FRM_optionsControls LSV_keys_Columns_<i>
  std::array<std::string, 22> keyListActions;      // FRM_optionsControls LSV_keys_value_<i>
  std::array<std::string, 5> gfxSchemeNames;       // FRM_optionsGraphics CBO_gfxSheme_<i>
  std::array<std::string, 6> resolutionNames;      // FRM_optionsGraphics CBO_res_<i>
  std::array<std::string, 2> depthNames;           // FRM_optionsGraphics CBO_depth_<i>
  std::array<std::string, 3> viewDistNames;        // FRM_optionsGraphics CBO_viewDist_<i>
  std::array<std::string, 3> particleDetailNames;  // FRM_optionsGraphics CBO_partilceDetail_<i>
  std::array<std::string, 3> objectDetailNames;    // FRM_optionsGraphics CBO_objectDetail_<i>
  std::array<std::string, 4> mipmappingNames;      // FRM_optionsGraphics CBO_mipmapping_<i>
  std::string profileListColumn;                   // FRM_profile LSV_profiles_Columns_0
  std::string refreshIdle;                         // FRM_multiplayer_sessionList BTN_refresh_1
  std::string refreshCollecting;                   // FRM_multiplayer_sessionList BTN_refresh_2
  std::string awaitingAtRest;                      // FRM_multiplayer_sessionList LBL_awaitingGameState_1
  std::string awaitingWaiting;                     // FRM_multiplayer_sessionList LBL_awaitingGameState_2
  // Why the list stayed empty: no network at all, or none of the hosts could be heard.
  std::string noSessionsNoNetwork;                 // FRM_multiplayer_sessionList LBL_noSessions_1
  std::string noSessionsNoAnswer;                  // FRM_multiplayer_sessionList LBL_noSessions_2
};
extern WindowTexts res_windowTexts;

// Captions of the message dialog's buttons and its title.
struct MsgDialogTexts {
  std::string yes, no, ok, abort, cancel, confirm;
};
extern MsgDialogTexts res_msgdialog;

// The text of a language message by its key (100 to 200); "-1" outside that range.
const std::string& languageMessage(int key);
