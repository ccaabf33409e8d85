#pragma once
// Wave files built byte by byte for the tests of the music player and its reader: chunks in any
// order, with sizes that need not be true.
#include <cstdint>
#include <string>
#include <vector>

namespace waveFiles {

inline std::string le16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

struct Chunk {
  std::string id;
  std::string body;
  bool pad = true;         // an odd body is followed by a pad byte
  std::int64_t size = -1;  // the size as written, when it is not the body's
};

inline std::string riff(const std::vector<Chunk>& chunks, const char* form = "WAVE") {
  std::string inner = form;
  for (const Chunk& c : chunks) {
    inner += c.id + le32(c.size >= 0 ? std::uint32_t(c.size) : std::uint32_t(c.body.size())) + c.body;
    if (c.pad && c.body.size() % 2) inner += '\0';
  }
  return "RIFF" + le32(std::uint32_t(inner.size())) + inner;
}

inline std::string fmtBody(unsigned code, unsigned channels, std::uint32_t rate, unsigned bits) {
  const unsigned align = channels * ((bits + 7) / 8);
  return le16(code) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

inline const std::string guidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);

// WAVE_FORMAT_EXTENSIBLE naming subCode (1 PCM, 3 float, ...) by its GUID.
inline std::string extensibleBody(unsigned subCode, unsigned channels, std::uint32_t rate, unsigned bits,
                                  const std::string& tail = guidTail) {
  return fmtBody(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) + le32(3) + le16(subCode) + tail;
}

inline Chunk fmtChunk(unsigned code, unsigned channels, std::uint32_t rate, unsigned bits) {
  return {"fmt ", fmtBody(code, channels, rate, bits)};
}
inline Chunk dataChunk(const std::string& bytes) { return {"data", bytes}; }

}  // namespace waveFiles
