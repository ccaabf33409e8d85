#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace music {

struct Tune {
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

// The menu's looping tune, synthesised from its score.
Tune menuTune(int sampleRate);

// The tune as the bytes of a 16-bit PCM wave file.
std::string waveFile(const Tune& tune);

}  // namespace music
