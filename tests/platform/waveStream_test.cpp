// The wave reader on small files written here: which files it plays and in what sample type, which it
// leaves to a decoder and which it refuses and why, and how it reads on past the end of the sound.
#include "platform/waveStream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testSupport.h"
#include "waveFiles.h"

namespace {

using platform::WaveSample;
using platform::WaveStream;
using Opened = WaveStream::Opened;
using namespace std::string_literals;
using namespace waveFiles;

const std::string stereo16 = le16(1) + le16(0xFFFF) + le16(0x1234) + le16(0x8000);  // two frames

struct Played {
  const char* name;
  std::string file;
  int channels;
  int rate;
  WaveSample sample;
  std::string sound;  // every byte the reads hand out, up to the end of the sound
};

struct NotPlayed {
  const char* name;
  std::string file;
  Opened opened;
  std::string errorPart;  // refused: a part of the reason
};

class WaveFiles : public ::testing::Test {
 protected:
  Opened open(const char* name, const std::string& bytes, std::string& error) {
    folder.write(std::string(name) + ".wav", bytes);
    return stream.open(folder.path(std::string(name) + ".wav"), error);
  }
  TempProgramFolder folder;
  WaveStream stream;
};

TEST_F(WaveFiles, PlaysPcmAndFloatInAnyLayoutOfChunks) {
  const std::vector<Played> cases = {
      {"pcm16Stereo", riff({fmtChunk(1, 2, 22050, 16), dataChunk(stereo16)}), 2, 22050, WaveSample::s16, stereo16},
      {"pcm8Mono", riff({fmtChunk(1, 1, 11025, 8), dataChunk("\x80\x00\xFF"s)}), 1, 11025, WaveSample::u8,
       "\x80\x00\xFF"s},
      // 24-bit samples widen to 32, low byte zero.
      {"pcm24Stereo", riff({fmtChunk(1, 2, 48000, 24), dataChunk("\x01\x02\x03\xFD\xFE\xFF")}), 2, 48000,
       WaveSample::s32, std::string("\x00\x01\x02\x03\x00\xFD\xFE\xFF", 8)},
      {"pcm32Mono", riff({fmtChunk(1, 1, 8000, 32), dataChunk(le32(0x80000001))}), 1, 8000, WaveSample::s32,
       le32(0x80000001)},
      // 12 bits sit in 16, to the left.
      {"pcm12InSixteen", riff({fmtChunk(1, 1, 8000, 12), dataChunk(le16(0xFFF0))}), 1, 8000, WaveSample::s16,
       le16(0xFFF0)},
      {"float32", riff({fmtChunk(3, 1, 44100, 32), dataChunk(le32(0x3F000000))}), 1, 44100, WaveSample::f32,
       le32(0x3F000000)},
      // 0.5 and -1.0 as doubles come out as the same floats.
      {"float64", riff({fmtChunk(3, 2, 44100, 64), dataChunk(le32(0) + le32(0x3FE00000) + le32(0) + le32(0xBFF00000))}),
       2, 44100, WaveSample::f32, le32(0x3F000000) + le32(0xBF800000)},
      {"sixChannels", riff({fmtChunk(1, 6, 48000, 16), dataChunk(std::string(12, '\x07'))}), 6, 48000, WaveSample::s16,
       std::string(12, '\x07')},
      {"extensiblePcm", riff({{"fmt ", extensibleBody(1, 2, 22050, 16)}, dataChunk(stereo16)}), 2, 22050,
       WaveSample::s16, stereo16},
      {"extensibleFloat", riff({{"fmt ", extensibleBody(3, 1, 22050, 32)}, dataChunk(le32(0xBF800000))}), 1, 22050,
       WaveSample::f32, le32(0xBF800000)},
      // A list, an odd-sized chunk with its pad byte, a fact chunk between format and sound.
      {"extraChunks",
       riff({{"LIST", "INFOISFT" + le32(3) + "abc\0"s},
             {"junk", "odd"},
             fmtChunk(1, 2, 22050, 16),
             {"fact", le32(2)},
             dataChunk(stereo16),
             {"smpl", "tail"}}),
       2, 22050, WaveSample::s16, stereo16},
      // An odd sound size: the byte that makes no frame is not played, nor the pad byte or what follows.
      {"oddSoundSize", riff({fmtChunk(1, 1, 8000, 16), dataChunk("\x01\x02\x03"), {"junk", "xyzw"}}), 1, 8000,
       WaveSample::s16, "\x01\x02"},
      {"soundBeforeFormat", riff({dataChunk(stereo16), fmtChunk(1, 2, 22050, 16)}), 2, 22050, WaveSample::s16,
       stereo16},
      // A sound chunk that claims more than the file holds: the rest of the file, in whole frames.
      {"truncatedSound", riff({fmtChunk(1, 2, 22050, 16), {"data", stereo16 + "\x05\x06", true, 4000}}), 2, 22050,
       WaveSample::s16, stereo16},
      {"soundSizeNeverFilledIn", riff({fmtChunk(1, 2, 22050, 16), {"data", stereo16, true, 0xFFFFFFFF}}), 2, 22050,
       WaveSample::s16, stereo16},
  };
  for (const Played& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_EQ(open(c.name, c.file, error), Opened::ok) << error;
    EXPECT_EQ(stream.format().channels, c.channels);
    EXPECT_EQ(stream.format().rate, c.rate);
    EXPECT_EQ(stream.format().sample, c.sample);
    const std::size_t frameBytes = stream.format().frameBytes();
    EXPECT_EQ(stream.frames() * frameBytes, c.sound.size());

    std::string sound;
    std::vector<unsigned char> block(64 * frameBytes);
    for (int reads = 0; reads < 10; ++reads) {
      const std::size_t n = stream.read(block.data(), 64);
      if (n == 0) break;
      sound.append(reinterpret_cast<const char*>(block.data()), n * frameBytes);
    }
    EXPECT_EQ(sound, c.sound);
    EXPECT_FALSE(stream.brokeOff()) << stream.error();
  }
}

TEST_F(WaveFiles, LeavesCompressedSoundToADecoderAndRefusesTheRestSayingWhy) {
  const std::vector<NotPlayed> cases = {
      {"msAdpcm", riff({fmtChunk(2, 1, 22050, 4), dataChunk("\x00\x00"s)}), Opened::encoded, ""},
      {"imaAdpcm", riff({fmtChunk(0x11, 1, 22050, 4), dataChunk("\x00\x00"s)}), Opened::encoded, ""},
      {"aLaw", riff({fmtChunk(6, 1, 8000, 8), dataChunk("\xD5")}), Opened::encoded, ""},
      {"muLaw", riff({fmtChunk(7, 1, 8000, 8), dataChunk("\xFF")}), Opened::encoded, ""},
      {"extensibleMuLaw", riff({{"fmt ", extensibleBody(7, 1, 8000, 8)}, dataChunk("\xFF")}), Opened::encoded, ""},

      {"noSound", riff({fmtChunk(1, 2, 22050, 16), {"LIST", "abcd"}}), Opened::refused, "no sound data"},
      {"noFormat", riff({dataChunk(stereo16)}), Opened::refused, "no format chunk"},
      {"zeroLengthSound", riff({fmtChunk(1, 2, 22050, 16), dataChunk("")}), Opened::refused, "holds no sound"},
      {"lessThanAFrame", riff({fmtChunk(1, 2, 22050, 16), dataChunk("\x01\x02\x03")}), Opened::refused,
       "holds no sound"},
      {"notRiff", "RIFX" + riff({fmtChunk(1, 2, 22050, 16), dataChunk(stereo16)}).substr(4), Opened::refused,
       "not a wave file"},
      {"notWave", riff({fmtChunk(1, 2, 22050, 16), dataChunk(stereo16)}, "AVI "), Opened::refused, "not a wave file"},
      {"emptyFile", "", Opened::refused, "not a wave file"},
      {"formatCutShort", riff({{"fmt ", fmtBody(1, 2, 22050, 16).substr(0, 10)}, dataChunk(stereo16)}), Opened::refused,
       "cut short"},
      {"fileEndsInFormat", riff({fmtChunk(1, 2, 22050, 16)}).substr(0, 30), Opened::refused, "cut short"},
      {"mp3InWave", riff({fmtChunk(0x55, 2, 44100, 0), dataChunk(stereo16)}), Opened::refused, "encoding (85)"},
      {"extensibleOddGuid",
       riff({{"fmt ", extensibleBody(1, 2, 22050, 16, std::string(14, 'x'))}, dataChunk(stereo16)}), Opened::refused,
       "encoding"},
      {"noChannels", riff({fmtChunk(1, 0, 22050, 16), dataChunk(stereo16)}), Opened::refused, "0 channels"},
      {"nineChannels", riff({fmtChunk(1, 9, 22050, 16), dataChunk(std::string(18, '\0'))}), Opened::refused,
       "9 channels"},
      {"noRate", riff({fmtChunk(1, 2, 0, 16), dataChunk(stereo16)}), Opened::refused, "sample rate"},
      {"float16", riff({fmtChunk(3, 1, 22050, 16), dataChunk(stereo16)}), Opened::refused, "float samples of 16 bits"},
      {"fortyBits", riff({fmtChunk(1, 1, 22050, 40), dataChunk(std::string(10, '\0'))}), Opened::refused,
       "samples of 40 bits"},
  };
  for (const NotPlayed& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_EQ(open(c.name, c.file, error), c.opened) << error;
    EXPECT_FALSE(stream.isOpen());
    if (c.opened == Opened::refused) {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }

  std::string error;
  EXPECT_EQ(stream.open(folder.path("missing.wav"), error), Opened::refused);
  EXPECT_NE(error.find("cannot open the file"), std::string::npos) << error;
}

// Mono 16-bit samples 1, 2, ... count.
std::string countingSound(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += le16(unsigned(i));
  return s;
}

std::vector<int> samples(const std::vector<unsigned char>& bytes, std::size_t frames) {
  std::vector<int> out;
  for (std::size_t i = 0; i < frames; ++i) out.push_back(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return out;
}

class WaveLoop : public ::testing::Test {
 protected:
  void openCounting(int count) {
    folder.write("tune.wav", riff({fmtChunk(1, 1, 8000, 16), dataChunk(countingSound(count)), {"LIST", "tail"}}));
    std::string error;
    ASSERT_EQ(stream.open(folder.path("tune.wav"), error), Opened::ok) << error;
  }
  std::vector<int> looped(std::size_t frames) {
    std::vector<unsigned char> bytes(frames * 2);
    const std::size_t n = stream.readLooped(bytes.data(), frames);
    return samples(bytes, n);
  }
  TempProgramFolder folder;
  WaveStream stream;
};

TEST_F(WaveLoop, ReadingPastTheEndGoesOnFromTheStartWithoutAGap) {
  openCounting(5);
  EXPECT_EQ(looped(12), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
  // The next read takes up where that one stopped, across the end again.
  EXPECT_EQ(looped(4), (std::vector<int>{3, 4, 5, 1}));
  stream.rewind();
  EXPECT_EQ(looped(2), (std::vector<int>{1, 2}));

  // A one-frame sound fills a large request, and the request ends it.
  openCounting(1);
  EXPECT_EQ(looped(3000), std::vector<int>(3000, 1));

  // With no sound open (a refused file) there is nothing to go round.
  folder.write("empty.wav", riff({fmtChunk(1, 1, 8000, 16), dataChunk("")}));
  std::string error;
  ASSERT_EQ(stream.open(folder.path("empty.wav"), error), Opened::refused);
  EXPECT_TRUE(looped(100).empty());
}

TEST_F(WaveLoop, ReadsABoundedBlockAtATime) {
  const int frames = int(WaveStream::blockBytes / 2) * 2 + 100;  // two blocks and a bit
  openCounting(frames);
  std::vector<unsigned char> bytes(std::size_t(frames) * 2);
  std::vector<std::size_t> reads;
  for (std::size_t n; (n = stream.read(bytes.data(), std::size_t(frames))) > 0 && reads.size() < 10;)
    reads.push_back(n);
  const std::size_t block = WaveStream::blockBytes / 2;
  EXPECT_EQ(reads, (std::vector<std::size_t>{block, block, 100}));

  // Looped, one call still fills it all, in blocks, and goes on across the end.
  stream.rewind();
  std::vector<unsigned char> twice(std::size_t(frames) * 4);
  ASSERT_EQ(stream.readLooped(twice.data(), std::size_t(frames) * 2), std::size_t(frames) * 2);
  const std::vector<int> all = samples(twice, std::size_t(frames) * 2);
  EXPECT_EQ(all[std::size_t(frames) - 1], frames);
  EXPECT_EQ(all[std::size_t(frames)], 1);
  EXPECT_EQ(all.back(), frames);
}

TEST_F(WaveLoop, AFileCutShortWhileOpenBreaksOffAndTheLoopStops) {
  openCounting(1000);
  // 44 header bytes, then 10 frames are left of the sound.
  ASSERT_EQ(::truncate(folder.path("tune.wav").c_str(), 44 + 20), 0);
  EXPECT_EQ(looped(50), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(stream.brokeOff());
  EXPECT_EQ(stream.error(), "the file broke off");
  // Broken stays broken, even after a rewind.
  stream.rewind();
  EXPECT_TRUE(looped(50).empty());

  // Cut to the header only, the first read already finds nothing.
  openCounting(1000);
  ASSERT_EQ(::truncate(folder.path("tune.wav").c_str(), 44), 0);
  EXPECT_TRUE(looped(50).empty());
  EXPECT_TRUE(stream.brokeOff());
}

}  // namespace
