#pragma once
#include <string>
#include <string_view>

// Technical failures are never shown to the player: they go to menuError.log in the program folder,
// each as a dated entry. The coded texts below are matched by support readers; each spot that fails
// raises its own code with its exact text, usually followed by the text of the error that was caught.
namespace settings {

namespace err {
inline constexpr std::string_view readAvatarList100 = "Could not read imageList from avatar.gfx! [100]\r\n";
inline constexpr std::string_view readLevelList101 = "Could not read imageList from level.gfx! [101]\r\n";
inline constexpr std::string_view loadMenuSkin102 =
    "Could not load menu skin file! Starting in default mode now! [102]\r\n";
// The settings file's path and CR LF stand in front of this one.
inline constexpr std::string_view createIni103 = "Could not create ini file.[103]";
inline constexpr std::string_view freeIni104 = "Could not free the ini file. [104]\r\n";
inline constexpr std::string_view sendBroadcast106 = "Could not send broadcast! Possible firewall problem! [106]\r\n";
inline constexpr std::string_view sendReply108 = "Could not send data! Possible firewall problem! [108]\r\n";
inline constexpr std::string_view freeMem110 =
    "Could not free mem. Use task manager to kill the running process! name: menu [110]\r\n";
inline constexpr std::string_view createVarnixIni112 = "Could not create varnix.ini! [112]\r\n";
inline constexpr std::string_view storeOldProfile113 = "Could not store the old profile! [113]\r\n";
inline constexpr std::string_view writeNewProfile114 = "Could not write new profile to varnix.ini! [114]\r\n";
inline constexpr std::string_view createPath115 = "Could not create path! [115]";
inline constexpr std::string_view deleteProfileFile116 = "Could not delte profile file! [116]";
inline constexpr std::string_view deleteVarnixIni117 = "Could not delete varnix.ini! [117]\r\n";
inline constexpr std::string_view createDefaultIni118 = "Could not create default ini! [118]\r\n";
inline constexpr std::string_view enumDisplaySettings121 = "Could not enumerate current display settings! [121]\r\n";
inline constexpr std::string_view setNetworkBindings130 = "Could not set network bindings! [130]\r\n";
inline constexpr std::string_view writeProfile131 = "Could not write profile! [131]\r\n";
inline constexpr std::string_view deleteOldProfile132 = "Could not delete old profile! [132]\r\n";
inline constexpr std::string_view readShipList133 = "Could not read imageList from ship.gfx! [133]\r\n";
inline constexpr std::string_view setMenuDisplayMode136 = "Could not set menu display mode! [136]";
inline constexpr std::string_view setScreenDisplayMode137 = "Could not set screen display mode! [137]";
inline constexpr std::string_view engineNotFound143 = "Acknex.exe was not found! [143]";
inline constexpr std::string_view playMusic144 = "Coud not player music file! [144]\r\n";
inline constexpr std::string_view interpretMessage145 = "Could not interpret message! [145]\r\n";
inline constexpr std::string_view loadBackground146 = "Could not load background image![146]\r\n";
inline constexpr std::string_view sendToAll147 = "Could not send message [147]\r\n";
inline constexpr std::string_view sendToPeer148 = "Could not send message [148]\r\n";
inline constexpr std::string_view startLobbyServer149 = "Could not start server [149]\r\n";
inline constexpr std::string_view sendToHost150 = "Could not send message [150]\r\n";
inline constexpr std::string_view startListServer151 = "Could not start server [151]\r\n";
inline constexpr std::string_view setPeerDestination152 = "Could not send message [152]\r\n";
inline constexpr std::string_view prepareMultiLine153 = "Could not send message [153]\r\n";
inline constexpr std::string_view writeMultiLine154 = "Could not send message [154]\r\n";
inline constexpr std::string_view forwardToClients155 = "Could not send message [155]\r\n";
}  // namespace err

// Appends one entry to menuError.log. Safe to call from any thread: one lock covers a whole entry, and
// the log is replaced by a copy that ends in it, so entries never interleave and a reader never sees
// part of one, even when the program is killed while writing. Where there is no room for that copy
// but room for the entry (a nearly full disk), the entry is appended in place instead, and an entry
// that does not fit leaves no part of itself behind. When the log cannot be written the entry goes to
// standard error instead and the result is false; nothing is thrown.
bool errorLog(std::string_view message);

// The common form: a coded text followed by the text of the error that was caught.
inline bool errorLog(std::string_view coded, std::string_view errorText) {
  return errorLog(std::string(coded) + std::string(errorText));
}

// The entry as it is written, for a given date line ("// from: " + this text).
std::string formatLogEntry(std::string_view message, std::string_view when);

}  // namespace settings
