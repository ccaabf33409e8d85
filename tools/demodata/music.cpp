// The menu tune: eight bars in A minor at 120 beats a minute, with pads, a plucked bass, a lead with
// an echo, a soft arpeggio and light drums. Every note's tail and every echo wraps around the end of
// the buffer into its start, so the piece loops without a click or a gap.
#include "music.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace music {

namespace {

constexpr double pi = 3.14159265358979323846;

// The stereo buffer that the instruments add into. Both sides must have the same length, and not
// zero, because add() takes its modulus from the left one.
struct Mix {
  std::vector<float> left, right;
  size_t size() const { return left.size(); }
  void add(size_t i, double l, double r) {
    // The wrap that makes the loop seamless: with 352800 frames, index 352900 lands on 100 and is
    // added to what is there.
    const size_t k = i % left.size();
    left[k] += static_cast<float>(l);
    right[k] += static_cast<float>(r);
  }
};

// Equal temperament around note 69 at 440 Hz; twelve notes double the frequency, so 57 gives 220
// Hz and 45 gives 110 Hz.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Attack, decay to a sustain level, hold, release.
double envelope(double t, double length, double a, double d, double s, double r) {
  // t and all durations are in seconds. The release begins at length, so a caller must render at
  // least length + r seconds, or the tail is cut off with a click.
  double level;
  if (t < a) level = t / a;
  else if (t < a + d) level = 1.0 - (1.0 - s) * (t - a) / d;
  else level = s;
  // Multiplying lets the release start from whatever level was reached, without a jump. A pad of
  // length 2 with s = 0.8 and r = 0.6 is at 0.4 when t = 2.3.
  if (t > length) level *= std::max(0.0, 1.0 - (t - length) / r);
  return level;
}

class Noise {
 public:
  // A xorshift generator with a fixed start, so each run yields the same noise. The state must
  // never be zero, as it would stay zero; the result lies between -1 and 1.
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ / 4294967295.0) * 2.0 - 1.0;
  }

 private:
  uint32_t state_ = 2463534242u;
};

// Start and length in beats, counted from the beginning of the piece, and a MIDI note number.
struct Note {
  double beat, length, midi;
};

}  // namespace

// Adds the layers one after another into the mix, then scales the sum to 16 bits. sampleRate must
// be high enough to give at least one sample per beat, since an empty buffer cannot wrap.
Tune menuTune(int sampleRate) {
  const double bpm = 120.0;
  const int bars = 8;
  const double beatSeconds = 60.0 / bpm;
  // Rounding here makes the loop a whole number of beats: 11025 samples per beat at 22050, and
  // 352800 in total.
  const size_t samplesPerBeat = static_cast<size_t>(std::lround(sampleRate * beatSeconds));
  const size_t total = samplesPerBeat * 4 * bars;
  Mix mix{std::vector<float>(total, 0.0f), std::vector<float>(total, 0.0f)};
  const double rate = sampleRate;
  // Rounds every position from the start of the piece, so the errors do not add up: beat 0.25 is
  // 2756.25 samples and becomes 2756.
  auto at = [&](double beat) { return static_cast<size_t>(std::lround(beat * samplesPerBeat)); };

  // Am F C G | Am F G E: the E major chord of the last bar leans back into the first.
  const double roots[bars] = {45, 41, 48, 43, 45, 41, 43, 40};
  // One chord per bar, in step with roots. The inversions keep all notes between 55 and 65, so the
  // pads move little from chord to chord.
  const std::vector<std::vector<double>> chords = {
      {57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}, {56, 59, 64}};

  // Pads: two slightly detuned voices, one per side.
  for (int bar = 0; bar < bars; ++bar) {
    for (double n : chords[static_cast<size_t>(bar)]) {
      const size_t start = at(bar * 4.0);
      const double length = 4 * beatSeconds;
      // The extra 0.6 seconds matches the release, letting a chord fade under the next one; the
      // last bar fades under the first.
      const size_t count = static_cast<size_t>((length + 0.6) * rate);
      const double f = midiHz(n);
      for (size_t j = 0; j < count; ++j) {
        const double t = j / rate;
        const double e = envelope(t, length, 0.35, 0.5, 0.8, 0.6) * 0.045;
        // The sides sit 0.4 percent below and above pitch, 219.12 and 220.88 Hz for a 220 Hz note,
        // which widens the sound. The second sine is the octave.
        const double l = std::sin(2 * pi * f * 0.996 * t) + 0.3 * std::sin(4 * pi * f * 0.996 * t);
        const double r = std::sin(2 * pi * f * 1.004 * t) + 0.3 * std::sin(4 * pi * f * 1.004 * t);
        mix.add(start + j, l * e, r * e);
      }
    }
  }

  // Bass: a driving eighth-note figure on the root.
  const double figure[8] = {0, 0, 12, 0, 7, 0, 12, 7};
  for (int bar = 0; bar < bars; ++bar) {
    for (int k = 0; k < 8; ++k) {
      const double f = midiHz(roots[bar] + figure[k]);
      const size_t start = at(bar * 4.0 + k * 0.5);
      // The note sounds for 0.21 of the 0.25 seconds between eighths, which keeps the figure
      // detached.
      const double length = 0.42 * beatSeconds;
      const size_t count = static_cast<size_t>((length + 0.08) * rate);
      for (size_t j = 0; j < count; ++j) {
        const double t = j / rate;
        const double e = envelope(t, length, 0.004, 0.18, 0.45, 0.07) * 0.16;
        double v = std::sin(2 * pi * f * 0.5 * t) * 0.8;  // sub
        // Odd harmonics at 1/h approximate a square wave; stopping at the seventh keeps it mellow
        // and free of aliasing at common sample rates.
        for (int h = 1; h <= 7; h += 2) v += std::sin(2 * pi * f * h * t) / h * 0.5;
        mix.add(start + j, v * e, v * e);
      }
    }
  }

  // Lead melody, then its echo.
  const std::vector<Note> melody = {
      {0, 1, 69},     {1, 0.5, 72},   {1.5, 1.5, 76}, {3, 0.5, 74},   {3.5, 0.5, 72},
      {4, 1.5, 69},   {5.5, 0.5, 65}, {6, 1, 69},     {7, 1, 72},
      {8, 1, 67},     {9, 0.5, 72},   {9.5, 1.5, 76}, {11, 1, 79},
      {12, 1, 77},    {13, 0.5, 76},  {13.5, 1.5, 74}, {15, 1, 71},
      {16, 1, 72},    {17, 0.5, 76},  {17.5, 1.5, 81}, {19, 0.5, 79}, {19.5, 0.5, 76},
      {20, 1.5, 77},  {21.5, 0.5, 76}, {22, 1, 72},   {23, 1, 69},
      {24, 1, 71},    {25, 0.5, 74},  {25.5, 1.5, 79}, {27, 0.5, 77}, {27.5, 0.5, 74},
      {28, 1.5, 76},  {29.5, 0.5, 74}, {30, 1, 71},   {31, 1, 68},
  };
  // The lead gets its own buffer because the echo reads it back; it must be complete, wrapped
  // tails included, before the echo loop runs.
  std::vector<float> lead(total, 0.0f);
  for (const Note& n : melody) {
    const size_t start = at(n.beat);
    const double length = n.length * beatSeconds * 0.92;
    const size_t count = static_cast<size_t>((length + 0.25) * rate);
    const double f = midiHz(n.midi);
    // Phases are summed sample by sample because the vibrato changes the frequency; computing them
    // from t would make the wave jump when it sets in.
    double phaseA = 0, phaseB = 0;
    for (size_t j = 0; j < count; ++j) {
      const double t = j / rate;
      const double vibrato = t > 0.18 ? 1.0 + 0.004 * std::sin(2 * pi * 5.5 * t) : 1.0;
      phaseA += 2 * pi * f * vibrato / rate;
      phaseB += 2 * pi * f * 1.003 * vibrato / rate;
      double v = 0;
      // Harmonics weaken roughly with the square of h: the first has weight 1, the second 1 / 2.8.
      for (int h = 1; h <= 6; ++h) v += (std::sin(h * phaseA) + std::sin(h * phaseB)) / (h * h * 0.6 + 0.4);
      lead[(start + j) % total] += static_cast<float>(v * envelope(t, length, 0.012, 0.16, 0.62, 0.22) * 0.05);
    }
  }
  const size_t delay = at(0.75);  // a dotted eighth
  for (size_t i = 0; i < total; ++i) {
    double wetL = 0, wetR = 0, gain = 1.0;
    for (int tap = 1; tap <= 4; ++tap) {
      gain *= 0.38;
      // total * 4 is added first because the indices are unsigned and would underflow near the
      // start. The gains are 0.38, 0.144, 0.055 and 0.021.
      const double v = lead[(i + total * 4 - tap * delay) % total] * gain;
      (tap % 2 ? wetL : wetR) += v;  // echoes bounce from side to side
    }
    mix.add(i, lead[i] * 0.9 + wetL, lead[i] * 1.0 + wetR);
  }

  // Arpeggio: sixteenths over the chord, an octave up, quietly.
  for (int bar = 0; bar < bars; ++bar) {
    const auto& chord = chords[static_cast<size_t>(bar)];
    for (int k = 0; k < 16; ++k) {
      // Three chord notes, then the same three an octave higher: over A minor 69, 72, 76, 81, 84,
      // 88. Sixteen steps do not divide by six, so the pattern restarts at each bar.
      const double n = chord[static_cast<size_t>(k % 3)] + 12 + (k % 6 >= 3 ? 12 : 0);
      const size_t start = at(bar * 4.0 + k * 0.25);
      const double f = midiHz(n);
      const size_t count = static_cast<size_t>(0.22 * rate);
      const double pan = k % 2 ? 0.75 : 0.25;
      for (size_t j = 0; j < count; ++j) {
        const double t = j / rate;
        const double v = std::sin(2 * pi * f * t) * std::exp(-t * 22.0) * 0.035;
        // The doubled pan weights sum to 2, so alternate notes lean left (1.5 to 0.5) and right at
        // equal total level.
        mix.add(start + j, v * (1 - pan) * 2, v * pan * 2);
      }
    }
  }

  // Drums: kick on one and three, a soft clap on two and four, hats on the eighths.
  Noise noise;
  for (int beat = 0; beat < bars * 4; ++beat) {
    const size_t start = at(beat);
    if (beat % 2 == 0) {
      double phase = 0;
      for (size_t j = 0; j < static_cast<size_t>(0.3 * rate); ++j) {
        const double t = j / rate;
        // The pitch drops from 135 Hz towards 45 Hz, which gives the thump; as with the lead, the
        // phase is summed to keep the sweep smooth.
        phase += 2 * pi * (45 + 90 * std::exp(-t * 30)) / rate;
        const double v = std::sin(phase) * std::exp(-t * 9) * 0.32;
        mix.add(start + j, v, v);
      }
    } else {
      double last = 0;
      for (size_t j = 0; j < static_cast<size_t>(0.2 * rate); ++j) {
        const double t = j / rate;
        const double n = noise.next();
        const double bright = n - last;  // a crude high-pass keeps the clap crisp
        last = n;
        const double v = (bright * 0.5 + std::sin(2 * pi * 185 * t) * 0.4) * std::exp(-t * 20) * 0.13;
        mix.add(start + j, v, v);
      }
    }
    for (int half = 0; half < 2; ++half) {
      const size_t hs = start + at(half * 0.5);
      // The hat between the beats is the louder one. Clap and hats draw on one noise sequence, so
      // reordering them changes the output.
      const double level = half ? 0.06 : 0.035;
      double last = 0;
      for (size_t j = 0; j < static_cast<size_t>(0.05 * rate); ++j) {
        const double t = j / rate;
        const double n = noise.next();
        const double v = (n - last) * std::exp(-t * 90) * level;
        last = n;
        mix.add(hs + j, v * 0.8, v * 1.2);
      }
    }
  }

  float peak = 0;
  for (size_t i = 0; i < total; ++i) peak = std::max({peak, std::abs(mix.left[i]), std::abs(mix.right[i])});
  // One factor for both sides keeps the stereo balance. The loudest sample lands at 85 percent of
  // full scale, about 27852, so nothing overflows; silence gives 0 rather than a division by zero.
  const double scale = peak > 0 ? 0.85 * 32767.0 / peak : 0.0;
  Tune tune;
  tune.sampleRate = sampleRate;
  tune.channels = 2;
  tune.samples.resize(total * 2);
  for (size_t i = 0; i < total; ++i) {
    tune.samples[2 * i] = static_cast<int16_t>(std::lround(mix.left[i] * scale));
    tune.samples[2 * i + 1] = static_cast<int16_t>(std::lround(mix.right[i] * scale));
  }
  return tune;
}

std::string waveFile(const Tune& tune) {
  std::string out;
  // Bytes are written lowest first by shifting, as the format demands, whatever the machine's own
  // byte order.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](uint16_t v) { out.push_back(static_cast<char>(v & 0xFF)); out.push_back(static_cast<char>(v >> 8)); };
  // samples counts both channels, two bytes each. The size field has 32 bits, so the data must
  // stay below 4 GiB.
  const uint32_t dataBytes = static_cast<uint32_t>(tune.samples.size() * 2);
  const uint16_t blockAlign = static_cast<uint16_t>(tune.channels * 2);
  out += "RIFF";
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
  // data header, then the samples.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint16_t>(tune.channels));
  u32(static_cast<uint32_t>(tune.sampleRate));
  // Bytes per second: 22050 * 4 = 88200 for stereo.
  u32(static_cast<uint32_t>(tune.sampleRate) * blockAlign);
  u16(blockAlign);
  u16(16);
  out += "data";
  u32(dataBytes);
  for (int16_t s : tune.samples) u16(static_cast<uint16_t>(s));
  return out;
}

}  // namespace music
