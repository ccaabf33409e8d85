#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The scrambler of the single-player progress record. It only keeps a player from editing medals
// into the settings file with a text editor; it is no protection against anyone who reads this code.
//
// Two layers: a byte stream cipher driven by a 16-bit state, then a text packing of the cipher bytes
// with the Base64 alphabet (little-endian, three bytes to four characters, no filler), so the result
// is a plain settings value.

// The three numbers that make one build's scrambled records readable. The stream starts at key; after
// each byte the state moves on as ((cipher byte + state) * multiplier + addend) mod 65536.
struct ScramblerKey {
  std::uint16_t key;
  std::uint16_t multiplier;
  std::uint16_t addend;
};

// Every stored record of every player was scrambled with these: changing one of them makes all
// existing records decode as invalid, and they are reset to no medals. The multiplier is 1 mod 4 and
// the addend odd, so the state walks through all 65536 values before repeating.
inline constexpr ScramblerKey builtInScramblerKey{0xB7D2, 0x6F35, 0x3A27};

std::string encryptString(std::string_view plain);
std::string decryptString(std::string_view stored);

// The same with other numbers: what another build (or a damaged file) would have stored.
std::string encryptStringWith(std::string_view plain, const ScramblerKey& k);
std::string decryptStringWith(std::string_view stored, const ScramblerKey& k);
