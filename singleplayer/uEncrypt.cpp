#include "uEncrypt.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of each character; anything outside the alphabet counts as 0, so a damaged value still
// decodes (to garbage, which the record check then refuses).
constexpr std::array<std::uint8_t, 256> sixBitValues = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return t;
}();

enum class Direction { encrypt, decrypt };

std::string streamCipher(std::string_view in, const ScramblerKey& k, Direction d) {
  // 32-bit unsigned arithmetic: 16-bit operands would be promoted to int and the product could
  // overflow a signed int. Wrapping modulo 2^32 keeps the low 16 bits exact.
  std::uint32_t state = k.key;
  std::string out(in.size(), '\0');
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::uint32_t inByte = static_cast<unsigned char>(in[i]);
    const std::uint32_t outByte = (inByte ^ (state >> 8)) & 0xFF;
    out[i] = static_cast<char>(outByte);
    const std::uint32_t cipherByte = d == Direction::encrypt ? outByte : inByte;
    state = ((cipherByte + state) * k.multiplier + k.addend) & 0xFFFF;
  }
  return out;
}

std::string pack(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t b = 0; b < n; ++b) {
      v |= std::uint32_t(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
    }
    // One byte needs two characters, two bytes three, three bytes four.
    for (std::size_t c = 0; c <= n; ++c) text.push_back(alphabet[(v >> (6 * c)) & 63]);
  }
  return text;
}

std::string unpack(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, text.size() - i);
    // A lone last character holds fewer than 8 bits: no byte was ever packed into it.
    if (n < 2) break;
    std::uint32_t v = 0;
    for (std::size_t c = 0; c < n; ++c) {
      v |= std::uint32_t(sixBitValues[static_cast<unsigned char>(text[i + c])]) << (6 * c);
    }
    for (std::size_t b = 0; b + 1 < n; ++b) bytes.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
  }
  return bytes;
}

}  // namespace

std::string encryptStringWith(std::string_view plain, const ScramblerKey& k) {
  return pack(streamCipher(plain, k, Direction::encrypt));
}

std::string decryptStringWith(std::string_view stored, const ScramblerKey& k) {
  return streamCipher(unpack(stored), k, Direction::decrypt);
}

std::string encryptString(std::string_view plain) {
  return encryptStringWith(plain, builtInScramblerKey);
}

std::string decryptString(std::string_view stored) {
  return decryptStringWith(stored, builtInScramblerKey);
}
