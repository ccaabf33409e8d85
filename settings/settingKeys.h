#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every setting the front end reads or writes, declared once: its section, its name, how its value is
// stored and the value a new profile starts with. Code names a setting by its constant here, never by
// spelling the two strings again, so a key cannot be read as one type in one place and as another
// elsewhere, and a misspelt key does not compile.
//
// The type decides the reader: int and bool as integers (bool: not 0), a byte as the low 8 bits of
// the integer (300 reads as 44), a float with '.' whatever the locale, a text trimmed of its blanks.
// A key that is missing or holds no number reads as the reader's own default (0, false, the empty
// text), as the access layer's readers always have; `initial` is what the defaults file gives a new
// profile, nullopt for the keys that the defaults do not hold. The defaults file itself stays as it
// is, byte for byte; a test holds these declarations against it.
namespace settings {

// How a key's value is stored, as its declaration names it.
using Byte = std::uint8_t;
using Text = std::string_view;

template <class T>
struct Key {
  std::string_view section;
  std::string_view name;
  std::optional<T> initial;
};

// Readers and writers of a declared key. They work on the shared settings object, which the caller
// opens and closes (iniParse.h); while it is not open the readers give their defaults.
int read(const Key<int>& key);
Byte read(const Key<Byte>& key);
bool read(const Key<bool>& key);
// A stored text that is no number gives no value (the caller decides; 0 would look like a setting).
std::optional<double> read(const Key<double>& key);
std::string read(const Key<Text>& key);

bool write(const Key<int>& key, int value);
bool write(const Key<Byte>& key, Byte value);
bool write(const Key<bool>& key, bool value);
bool write(const Key<double>& key, double value);
bool write(const Key<Text>& key, std::string_view text);

// Keys whose name carries a number (bot_index_<k>): the declared part of the name and the number.
struct NumberedKey {
  std::string_view section;
  std::string_view prefix;
};
// The stored name of key number `number`: bot_index_ and 3 give bot_index_3.
std::string nameOf(const NumberedKey& key, int number);
bool write(const NumberedKey& key, int number, int value);
bool write(const NumberedKey& key, int number, std::string_view text);

namespace keys {

namespace general {
// When the profile was made, in the platform's short date and long time.
inline constexpr Key<Text> created{"general", "created", std::nullopt};
}  // namespace general

namespace player {
inline constexpr Key<Text> name{"player", "name", "unnamed"};
inline constexpr Key<Byte> colorRed{"player", "color_red", 190};
inline constexpr Key<Byte> colorGreen{"player", "color_green", 52};
inline constexpr Key<Byte> colorBlue{"player", "color_blue", 28};
// Only ever changed by hand; no dialog writes it.
inline constexpr Key<bool> spectator{"player", "spectator", false};
inline constexpr Key<int> ship{"player", "ship", 1};
inline constexpr Key<int> skin{"player", "skin", 0};
inline constexpr Key<int> avatar{"player", "avatar", 1};
}  // namespace player

namespace input {
inline constexpr Key<int> mouseSense{"input", "mouse_sense", 15};
inline constexpr Key<bool> mouseSmooth{"input", "mouse_smooth", true};
inline constexpr Key<bool> mouseInvertY{"input", "mouse_invertY", false};
inline constexpr Key<bool> joyInvertY{"input", "joy_invertY", true};
inline constexpr Key<bool> joyUse{"input", "joy_use", false};
inline constexpr Key<int> joySense{"input", "joy_sense", 6};
// The controls dialog's own key; the defaults' weapon_autoswitch belongs to the game.
inline constexpr Key<bool> weaponSwitch{"input", "weapon_switch", std::nullopt};

// The 22 game actions, in the order the controls dialog lists them, each with its factory key.
inline constexpr Key<Text> actionKeys[] = {
    {"input", "key_accel", "w"},
    {"input", "key_break", "s"},
    {"input", "key_strafeLeft", "a"},
    {"input", "key_strafeRight", "d"},
    {"input", "key_up", "e"},
    {"input", "key_down", "q"},
    {"input", "key_boost", "mouse_right"},
    {"input", "key_backView", "x"},
    {"input", "key_povChange", "f7"},
    {"input", "key_shoot", "mouse_left"},
    {"input", "key_weaponNext", "mouse_wheelUp"},
    {"input", "key_weaponPrev", "mouse_wheelDown"},
    {"input", "key_chat", "c"},
    {"input", "key_laser", "1"},
    {"input", "key_rocket", "2"},
    {"input", "key_grab", "3"},
    {"input", "key_razor", "4"},
    {"input", "key_rocketX5", "5"},
    {"input", "key_miner", "6"},
    {"input", "key_plasma", "7"},
    {"input", "key_score", "tab"},
    {"input", "key_exit", "f10"},
};
}  // namespace input

namespace gfx {
// 0 counts as 100, and so does a missing key.
inline constexpr Key<int> nexus{"gfx", "nexus", 100};
inline constexpr Key<int> videoMode{"gfx", "video_mode", 2};
inline constexpr Key<int> videoDepth{"gfx", "video_depth", 1};
inline constexpr Key<bool> videoWindowed{"gfx", "video_wnd", false};
inline constexpr Key<bool> tripleBuffering{"gfx", "d3d_trippleBuffering", true};
inline constexpr Key<int> mipmapping{"gfx", "d3d_mipmapping", 3};
inline constexpr Key<int> textureSize{"gfx", "d3d_texSize", 2};
inline constexpr Key<bool> shader{"gfx", "d3d_shader", true};
inline constexpr Key<bool> highColor{"gfx", "d3d_highColor", true};
inline constexpr Key<bool> highResLights{"gfx", "d3d_highresLights", true};
inline constexpr Key<bool> waterReflection{"gfx", "d3d_waterReflection", false};
inline constexpr Key<bool> shadowsRes{"gfx", "d3d_shadowsRes", true};
inline constexpr Key<bool> simpleItem{"gfx", "d3d_simpleItem", false};
inline constexpr Key<int> particleDetail{"gfx", "g_particleDetail", 2};
inline constexpr Key<int> viewDistance{"gfx", "view_clipDist", 2};
inline constexpr Key<bool> noFlares{"gfx", "d3d_noFlares", false};
inline constexpr Key<int> objectDetail{"gfx", "d3d_levelObjectDetail", 2};
}  // namespace gfx

namespace audio {
inline constexpr Key<bool> soundActive{"audio", "sound_active", true};
inline constexpr Key<int> soundVolume{"audio", "sound_volume", 55};
inline constexpr Key<bool> musicActive{"audio", "music_active", true};
inline constexpr Key<int> musicVolume{"audio", "music_volume", 82};
}  // namespace audio

namespace single {
inline constexpr Key<int> map{"single", "map", 1};
inline constexpr Key<int> level{"single", "level", 1};
inline constexpr Key<Text> status{"single", "status", std::nullopt};
inline constexpr Key<Text> result{"single", "result", std::nullopt};
inline constexpr Key<int> botCount{"single", "bot_count", std::nullopt};
inline constexpr NumberedKey botIndex{"single", "bot_index_"};
inline constexpr NumberedKey botId{"single", "bot_id_"};
}  // namespace single

namespace server {
inline constexpr Key<Text> sessionName{"server", "session_name", "office"};
inline constexpr Key<int> playersMax{"server", "players_max", 4};
// The limits hold the texts of the host's limit fields as they stand, an empty field as an empty
// value: the engine reads the numbers, the lobby shows and sends the texts unchanged.
inline constexpr Key<Text> limitTime{"server", "limit_time", "15"};
inline constexpr Key<Text> limitScore{"server", "limit_score", "25000"};
inline constexpr Key<int> run{"server", "run", std::nullopt};
inline constexpr Key<int> mapCycleCount{"server", "map_cycleCount", std::nullopt};
inline constexpr Key<int> mapCycleCurrent{"server", "map_cycleCurrent", std::nullopt};
inline constexpr Key<int> playerReservedCount{"server", "playerReserved_count", std::nullopt};
inline constexpr NumberedKey playerReservedName{"server", "playerReserved_name_"};
}  // namespace server

namespace client {
inline constexpr Key<Text> lastIp{"client", "last_ip", "127.0.0.1"};
inline constexpr Key<int> id{"client", "id", -1};
inline constexpr Key<Text> sessionName{"client", "session_name", "office"};
}  // namespace client

namespace debug {
inline constexpr Key<int> warnLevel{"debug", "warn_level", 2};
inline constexpr Key<bool> stats{"debug", "stats", false};
inline constexpr Key<bool> allWeapons{"debug", "allWeapons", false};
inline constexpr Key<double> timeFactor{"debug", "time_factor", 1.0};
inline constexpr Key<double> timeSmooth{"debug", "time_smooth", 0.699219};
inline constexpr Key<bool> noCollision{"debug", "no_collision", false};
inline constexpr Key<bool> showNetPlayer{"debug", "show_netPlayer", false};
inline constexpr Key<bool> showDPlay{"debug", "show_dPlay", false};
inline constexpr Key<bool> showMain{"debug", "show_main", false};
inline constexpr Key<bool> createItems{"debug", "create_items", true};
inline constexpr Key<bool> noFog{"debug", "no_fog", false};
inline constexpr Key<bool> noBsp{"debug", "no_bsp", false};
inline constexpr Key<bool> botActive{"debug", "bot_active", true};
inline constexpr Key<bool> countDown{"debug", "countDown", true};
inline constexpr Key<bool> noHit{"debug", "noHit", false};
}  // namespace debug

namespace net {
// 0 or missing gives the usual port (netPorts.h).
inline constexpr Key<int> portLobby{"net", "port_lobby", std::nullopt};
inline constexpr Key<int> portGame{"net", "port_game", std::nullopt};
}  // namespace net

}  // namespace keys

// Every declaration above, as the stored text of its initial value ("" for none), for the checks that
// hold them against the defaults file and against each other.
struct DeclaredKey {
  std::string_view section;
  std::string_view name;
  std::optional<std::string> initialText;
};
const std::vector<DeclaredKey>& declaredKeys();

}  // namespace settings
