/*
 * Turns the typed key constants into calls of the ini access layer. Overloads on the key's value
 * type pick the reader or writer, so the caller never chooses the stored form. These calls work on
 * the shared settings object, which has to be open around them. Numbered keys first get their full
 * name from nameOf() and then take the same path. declaredKeys() stands apart: it touches no
 * settings and flattens the constants into one list, with each initial value turned into text by
 * asText().
 */
#include "settingKeys.h"

#include <string>

#include "settings/iniParse.h"

namespace settings {

int read(const Key<int>& key) {
  return iniReadInteger(key.section, key.name);
}

Byte read(const Key<Byte>& key) {
  return iniReadByte(key.section, key.name);
}

bool read(const Key<bool>& key) {
  return iniReadBool(key.section, key.name);
}

std::optional<double> read(const Key<double>& key) {
  return iniReadFloat(key.section, key.name);
}

std::string read(const Key<Text>& key) {
  return iniReadString(key.section, key.name);
}

bool write(const Key<int>& key, int value) {
  return iniWriteInteger(key.section, key.name, value);
}

// Stored as a number, not as a character. Every Byte value, 0 to 255, survives the way back, as
// the reader keeps the low 8 bits.
bool write(const Key<Byte>& key, Byte value) {
  return iniWriteInteger(key.section, key.name, value);
}

bool write(const Key<bool>& key, bool value) {
  return iniWriteBool(key.section, key.name, value);
}

bool write(const Key<double>& key, double value) {
  return iniWriteFloat(key.section, key.name, value);
}

bool write(const Key<Text>& key, std::string_view text) {
  return iniWriteString(key.section, key.name, text);
}

// The number is appended without padding or a range check: 12 after bot_index_ gives bot_index_12,
// and -1 would give bot_index_-1.
std::string nameOf(const NumberedKey& key, int number) {
  return std::string(key.prefix) + std::to_string(number);
}

bool write(const NumberedKey& key, int number, int value) {
  return iniWriteInteger(key.section, nameOf(key, number), value);
}

bool write(const NumberedKey& key, int number, std::string_view text) {
  return iniWriteString(key.section, nameOf(key, number), text);
}

namespace {

// The stored text of a value, as the writers above would store it.
std::string asText(int v) { return std::to_string(v); }
// std::to_string promotes the byte to int, so 190 becomes "190".
std::string asText(Byte v) { return std::to_string(v); }
std::string asText(bool v) { return v ? "1" : "0"; }
// std::to_string is no substitute here: it would turn 1.0 into "1.000000" and take its decimal
// sign from the locale.
std::string asText(double v) { return formatFloat(v); }
std::string asText(Text v) { return std::string(v); }

// Without an initial value the text stays nullopt, which is distinct from an empty text:
// server::run yields nullopt, player::spectator yields "0". The section and name remain views into
// the string literals of the constants.
template <class T>
DeclaredKey declared(const Key<T>& key) {
  std::optional<std::string> text;
  if (key.initial) text = asText(*key.initial);
  return {key.section, key.name, text};
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. It is filled by hand: a new constant is missing from it until it is added here. The
// NumberedKey constants are left out, as they have neither one fixed name nor an initial value.
const std::vector<DeclaredKey>& declaredKeys() {
  using namespace keys;
  static const std::vector<DeclaredKey> all = [] {
    std::vector<DeclaredKey> v = {
        declared(general::created),
        declared(player::name), declared(player::colorRed), declared(player::colorGreen),
        declared(player::colorBlue), declared(player::spectator), declared(player::ship),
        declared(player::skin), declared(player::avatar),
        declared(input::mouseSense), declared(input::mouseSmooth), declared(input::mouseInvertY),
        declared(input::joyInvertY), declared(input::joyUse), declared(input::joySense),
        declared(input::weaponSwitch),
    };
    // Runs over the whole table, so an action added there is listed without a change here.
    for (const Key<Text>& k : input::actionKeys) v.push_back(declared(k));
    for (DeclaredKey d : {
             declared(gfx::nexus), declared(gfx::videoMode), declared(gfx::videoDepth),
             declared(gfx::videoWindowed), declared(gfx::tripleBuffering), declared(gfx::mipmapping),
             declared(gfx::textureSize), declared(gfx::shader), declared(gfx::highColor),
             declared(gfx::highResLights), declared(gfx::waterReflection), declared(gfx::shadowsRes),
             declared(gfx::simpleItem), declared(gfx::particleDetail), declared(gfx::viewDistance),
             declared(gfx::noFlares), declared(gfx::objectDetail),
             declared(audio::soundActive), declared(audio::soundVolume), declared(audio::musicActive),
             declared(audio::musicVolume),
             declared(single::map), declared(single::level), declared(single::status), declared(single::result),
             declared(single::botCount),
             declared(server::sessionName), declared(server::playersMax), declared(server::limitTime),
             declared(server::limitScore), declared(server::run), declared(server::mapCycleCount),
             declared(server::mapCycleCurrent), declared(server::playerReservedCount),
             declared(client::lastIp), declared(client::id), declared(client::sessionName),
             declared(debug::warnLevel), declared(debug::stats), declared(debug::allWeapons),
             declared(debug::timeFactor), declared(debug::timeSmooth), declared(debug::noCollision),
             declared(debug::showNetPlayer), declared(debug::showDPlay), declared(debug::showMain),
             declared(debug::createItems), declared(debug::noFog), declared(debug::noBsp),
             declared(debug::botActive), declared(debug::countDown), declared(debug::noHit),
             declared(net::portLobby), declared(net::portGame),
         }) {
      // Elements of an initializer list are const, so the loop takes each by value and moves from
      // that copy.
      v.push_back(std::move(d));
    }
    return v;
  }();
  return all;
}

}  // namespace settings
