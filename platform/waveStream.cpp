#include "waveStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The encodings, as the format chunk names them.
constexpr std::uint16_t pcmCode = 0x0001;
constexpr std::uint16_t msAdpcmCode = 0x0002;
constexpr std::uint16_t floatCode = 0x0003;
constexpr std::uint16_t aLawCode = 0x0006;
constexpr std::uint16_t muLawCode = 0x0007;
constexpr std::uint16_t imaAdpcmCode = 0x0011;
constexpr std::uint16_t extensibleCode = 0xFFFE;

// An extensible format names its encoding by a GUID whose first two bytes are the old code and whose
// other fourteen are always these.
constexpr unsigned char guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Far more than any writer puts before the sound; a file of empty chunks ends the search there.
constexpr int maxChunks = 4096;

std::size_t sampleBytes(WaveSample s) {
  switch (s) {
    case WaveSample::u8:
      return 1;
    case WaveSample::s16:
      return 2;
    case WaveSample::s32:
    case WaveSample::f32:
      return 4;
  }
  return 1;
}

}  // namespace

std::size_t WaveFormat::frameBytes() const { return sampleBytes(sample) * static_cast<std::size_t>(channels); }

WaveStream::~WaveStream() { close(); }

void WaveStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  format_ = {};
  dataBytes_ = position_ = 0;
  scratch_.clear();
  scratch_.shrink_to_fit();
  error_.clear();
}

WaveStream::Opened WaveStream::open(const std::string& path, std::string& error) {
  close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error = std::string("cannot open the file: ") + std::strerror(errno);
    return Opened::refused;
  }
  const Opened opened = parse(error);
  if (opened != Opened::ok) close();
  return opened;
}

bool WaveStream::readAt(std::uint64_t offset, void* into, std::size_t bytes) const {
  auto* at = static_cast<unsigned char*>(into);
  while (bytes > 0) {
    const ssize_t n = ::pread(fd_, at, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    offset += static_cast<std::uint64_t>(n);
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

WaveStream::Opened WaveStream::parse(std::string& error) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error = std::string("cannot read the file: ") + std::strerror(errno);
    return Opened::refused;
  }
  fileSize_ = static_cast<std::uint64_t>(st.st_size);
  unsigned char head[12];
  if (fileSize_ < 12 || !readAt(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    error = "not a wave file";
    return Opened::refused;
  }

  // The chunks in any order; the size in the RIFF header is often wrong, so the file's own end is
  // where the search stops.
  bool haveFormat = false, haveData = false;
  std::uint64_t at = 12;
  for (int chunks = 0; chunks < maxChunks && !(haveFormat && haveData) && at + 8 <= fileSize_; ++chunks) {
    unsigned char chunk[8];
    if (!readAt(at, chunk, 8)) break;
    const std::uint64_t size = u32(chunk + 4);
    const std::uint64_t body = at + 8;
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[40] = {};
      if (size < 16 || body + 16 > fileSize_) {
        error = "the wave file's format chunk is cut short";
        return Opened::refused;
      }
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>({size, 40, fileSize_ - body}));
      if (!readAt(body, fmt, take)) {
        error = "the wave file's format chunk cannot be read";
        return Opened::refused;
      }
      std::uint16_t code = u16(fmt);
      if (code == extensibleCode) {
        if (take < 40 || std::memcmp(fmt + 26, guidTail, sizeof guidTail) != 0) {
          error = "the wave file's encoding is not one that can be played";
          return Opened::refused;
        }
        code = u16(fmt + 24);
      }
      if (code == msAdpcmCode || code == imaAdpcmCode || code == aLawCode || code == muLawCode) return Opened::encoded;
      if (code != pcmCode && code != floatCode) {
        error = "the wave file's encoding (" + std::to_string(code) + ") is not one that can be played";
        return Opened::refused;
      }
      const int channels = u16(fmt + 2);
      const std::uint32_t rate = u32(fmt + 4);
      const int bits = u16(fmt + 14);
      if (channels < 1 || channels > maxChannels) {
        error = "the wave file has " + std::to_string(channels) + " channels; 1 to " + std::to_string(maxChannels) +
                " can be played";
        return Opened::refused;
      }
      if (rate == 0 || rate > 1000000) {
        error = "the wave file's sample rate (" + std::to_string(rate) + ") cannot be played";
        return Opened::refused;
      }
      // Odd sizes (12 or 20 bits) sit in whole bytes, to the left: read as the next size up.
      const std::size_t bytes = static_cast<std::size_t>((bits + 7) / 8);
      const bool isFloat = code == floatCode;
      const bool playable = isFloat ? (bits == 32 || bits == 64) : (bytes >= 1 && bytes <= 4);
      if (!playable) {
        error = std::string("the wave file's ") + (isFloat ? "float " : "") + "samples of " + std::to_string(bits) +
                " bits cannot be played";
        return Opened::refused;
      }
      format_.channels = channels;
      format_.rate = static_cast<int>(rate);
      format_.sample = isFloat      ? WaveSample::f32
                       : bytes == 1 ? WaveSample::u8
                       : bytes == 2 ? WaveSample::s16
                                    : WaveSample::s32;
      fileBytesPerSample_ = bytes;
      fileFloat_ = isFloat;
      // The block alignment is left aside: writers get it wrong, and the frame is what the samples make.
      fileFrameBytes_ = bytes * static_cast<std::size_t>(channels);
      haveFormat = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      dataStart_ = body;
      // A size past the end of the file (a recording cut short, or a writer that never came back to
      // fill it in) means the rest of the file.
      dataBytes_ = std::min(size, fileSize_ - body);
      haveData = true;
    }
    // Chunks are padded to an even size.
    at = body + size + (size & 1);
  }
  if (!haveFormat) {
    error = "the wave file has no format chunk";
    return Opened::refused;
  }
  if (!haveData) {
    error = "the wave file has no sound data";
    return Opened::refused;
  }
  dataBytes_ -= dataBytes_ % fileFrameBytes_;
  if (dataBytes_ == 0) {
    error = "the wave file holds no sound";
    return Opened::refused;
  }
  if (fileBytesPerSample_ == 3 || (fileFloat_ && fileBytesPerSample_ == 8)) scratch_.resize(blockBytes);
  position_ = 0;
  error_.clear();
  return Opened::ok;
}

std::size_t WaveStream::read(unsigned char* out, std::size_t frames) {
  if (fd_ < 0 || brokeOff()) return 0;
  const std::uint64_t left = (dataBytes_ - position_) / fileFrameBytes_;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({frames, blockBytes / fileFrameBytes_, left}));
  if (n == 0) return 0;
  const std::size_t bytes = n * fileFrameBytes_;
  unsigned char* into = scratch_.empty() ? out : scratch_.data();

  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t r = ::pread(fd_, into + got, bytes - got, static_cast<off_t>(dataStart_ + position_ + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error_ = std::string("the file could not be read: ") + std::strerror(errno);
      break;
    }
    if (r == 0) {
      error_ = "the file broke off";
      break;
    }
    got += static_cast<std::size_t>(r);
  }
  const std::size_t whole = got / fileFrameBytes_;
  const std::size_t samples = whole * static_cast<std::size_t>(format_.channels);

  if (fileBytesPerSample_ == 3) {
    // Three bytes widen to four: the block came into scratch, apart from out.
    for (std::size_t i = 0; i < samples; ++i) {
      const unsigned char* s = into + 3 * i;
      unsigned char* d = out + 4 * i;
      d[0] = 0;
      d[1] = s[0];
      d[2] = s[1];
      d[3] = s[2];
    }
  } else if (fileFloat_ && fileBytesPerSample_ == 8) {
    for (std::size_t i = 0; i < samples; ++i) {
      const unsigned char* s = into + 8 * i;
      const std::uint64_t raw = u32(s) | static_cast<std::uint64_t>(u32(s + 4)) << 32;
      double wide;
      std::memcpy(&wide, &raw, sizeof wide);
      const float narrow = static_cast<float>(wide);
      std::uint32_t bits;
      std::memcpy(&bits, &narrow, sizeof bits);
      unsigned char* d = out + 4 * i;
      for (int b = 0; b < 4; ++b) d[b] = static_cast<unsigned char>(bits >> (8 * b));
    }
  }
  position_ += whole * fileFrameBytes_;
  return whole;
}

void WaveStream::rewind() { position_ = 0; }

std::size_t WaveStream::readLooped(unsigned char* out, std::size_t frames) {
  const std::size_t frameBytes = format_.frameBytes();
  std::size_t filled = 0;
  bool justRewound = false;
  // Every turn reads at least one frame, or is a rewind followed by one that does: an open sound holds
  // a frame at least, so only a file that broke off (or none open) ends this early.
  while (filled < frames) {
    const std::size_t n = read(out + filled * frameBytes, frames - filled);
    if (n > 0) {
      filled += n;
      justRewound = false;
      continue;
    }
    if (brokeOff() || justRewound) break;
    rewind();
    justRewound = true;
  }
  return filled;
}

}  // namespace platform
