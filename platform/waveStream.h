#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A wave file read forward from its open file, a block at a time, and started over at the end of its
// sound for as long as it is read: the menu's tune is never held whole in memory. Pure logic, no SDL:
// what it hands out is in one of the few sample types every audio library takes.
namespace platform {

// Little-endian samples: unsigned 8-bit, signed 16- and 32-bit, 32-bit float. 24-bit files come out
// as 32-bit (the low byte zero) and 64-bit float ones as 32-bit float.
enum class WaveSample { u8, s16, s32, f32 };

struct WaveFormat {
  int channels = 0;
  int rate = 0;  // frames per second
  WaveSample sample = WaveSample::s16;
  // Bytes of one frame as read() hands it out.
  std::size_t frameBytes() const;
};

class WaveStream {
 public:
  // The most a single read takes from the file.
  static constexpr std::size_t blockBytes = 16384;
  // More than the audio libraries convert from.
  static constexpr int maxChannels = 8;

  enum class Opened {
    ok,
    encoded,  // a wave file, but its sound is compressed (ADPCM, A-law, mu-law): a decoder's job
    refused,  // not a wave file this reader plays; the reason is in error
  };

  WaveStream() = default;
  ~WaveStream();
  WaveStream(const WaveStream&) = delete;
  WaveStream& operator=(const WaveStream&) = delete;

  // Opens path and finds its format and its sound, ready to read from the start of the sound. The
  // reason for a refusal is short plain English, fit to follow an error code in the log.
  Opened open(const std::string& path, std::string& error);
  void close();
  bool isOpen() const { return fd_ >= 0; }

  const WaveFormat& format() const { return format_; }
  std::uint64_t frames() const { return dataBytes_ / fileFrameBytes_; }

  // Reads up to `frames` frames from where the last read ended into out (room for frames *
  // format().frameBytes()), taking no more than blockBytes from the file; 0 at the end of the sound.
  // A file that ends sooner than it did at open (cut short, or a read error) "broke off": the frames
  // before the break are returned, then 0 from every read after, with the reason in error().
  std::size_t read(unsigned char* out, std::size_t frames);
  // Back to the first frame of the sound.
  void rewind();
  // As read, but at the end of the sound it starts over, so it fills all `frames` unless the file
  // broke off. Its turns are bounded by the frames asked for.
  std::size_t readLooped(unsigned char* out, std::size_t frames);

  bool brokeOff() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  Opened parse(std::string& error);
  bool readAt(std::uint64_t offset, void* into, std::size_t bytes) const;

  int fd_ = -1;
  std::uint64_t fileSize_ = 0;
  WaveFormat format_;
  std::size_t fileBytesPerSample_ = 0;
  bool fileFloat_ = false;
  std::size_t fileFrameBytes_ = 1;
  std::uint64_t dataStart_ = 0;
  std::uint64_t dataBytes_ = 0;         // whole frames only
  std::uint64_t position_ = 0;          // within the sound
  std::vector<unsigned char> scratch_;  // a block as the file holds it, when its samples change on the way
  std::string error_;
};

}  // namespace platform
