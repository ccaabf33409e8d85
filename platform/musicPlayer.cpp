#include "musicPlayer.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/sdlLibrary.h"
#include "platform/waveStream.h"

namespace platform {
namespace {

// The tune is streamed through SDL's own audio device: SDL's mixer would bring a dozen codec and
// sound-server libraries the menu never uses. Like the joystick's, these calls are looked up when the
// menu first plays, so a menu that never plays (noMusic) never loads SDL.
struct SdlCalls {
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&::SDL_GetError) GetError = nullptr;
  decltype(&::SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&::SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&::SDL_LockAudioDevice) LockAudioDevice = nullptr;
  decltype(&::SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
  decltype(&::SDL_GetAudioDeviceStatus) GetAudioDeviceStatus = nullptr;
  decltype(&::SDL_NewAudioStream) NewAudioStream = nullptr;
  decltype(&::SDL_AudioStreamPut) AudioStreamPut = nullptr;
  decltype(&::SDL_AudioStreamGet) AudioStreamGet = nullptr;
  decltype(&::SDL_AudioStreamAvailable) AudioStreamAvailable = nullptr;
  decltype(&::SDL_AudioStreamFlush) AudioStreamFlush = nullptr;
  decltype(&::SDL_AudioStreamClear) AudioStreamClear = nullptr;
  decltype(&::SDL_FreeAudioStream) FreeAudioStream = nullptr;
  decltype(&::SDL_RWFromFile) RWFromFile = nullptr;
  decltype(&::SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::SDL_FreeWAV) FreeWAV = nullptr;
  std::string error;  // empty once everything was found

  template <class F>
  void bind(void* library, const char* name, F& call) {
    bindSdlCall(library, name, call, error);
  }
};

// ALSA's library prints its own complaints on the terminal when there is no sound card (eight lines at
// every start); SDL's error text already says why the device did not open, and that reaches the log.
void quietAlsaMessages(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
  // SDL loads ALSA itself later on; it gets this same handle, and so the same handler.
  void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&quietAlsaMessages);
}

const SdlCalls& sdl() {
  static const SdlCalls calls = [] {
    SdlCalls c;
    silenceAlsa();
    std::string why;
    void* core = sdlLibrary(why);
    if (!core) {
      c.error = "cannot load the sound library: " + why;
      return c;
    }
    c.bind(core, "SDL_SetHint", c.SetHint);
    c.bind(core, "SDL_InitSubSystem", c.InitSubSystem);
    c.bind(core, "SDL_QuitSubSystem", c.QuitSubSystem);
    c.bind(core, "SDL_GetError", c.GetError);
    c.bind(core, "SDL_OpenAudioDevice", c.OpenAudioDevice);
    c.bind(core, "SDL_CloseAudioDevice", c.CloseAudioDevice);
    c.bind(core, "SDL_PauseAudioDevice", c.PauseAudioDevice);
    c.bind(core, "SDL_LockAudioDevice", c.LockAudioDevice);
    c.bind(core, "SDL_UnlockAudioDevice", c.UnlockAudioDevice);
    c.bind(core, "SDL_GetAudioDeviceStatus", c.GetAudioDeviceStatus);
    c.bind(core, "SDL_NewAudioStream", c.NewAudioStream);
    c.bind(core, "SDL_AudioStreamPut", c.AudioStreamPut);
    c.bind(core, "SDL_AudioStreamGet", c.AudioStreamGet);
    c.bind(core, "SDL_AudioStreamAvailable", c.AudioStreamAvailable);
    c.bind(core, "SDL_AudioStreamFlush", c.AudioStreamFlush);
    c.bind(core, "SDL_AudioStreamClear", c.AudioStreamClear);
    c.bind(core, "SDL_FreeAudioStream", c.FreeAudioStream);
    c.bind(core, "SDL_RWFromFile", c.RWFromFile);
    c.bind(core, "SDL_LoadWAV_RW", c.LoadWAV_RW);
    c.bind(core, "SDL_FreeWAV", c.FreeWAV);
    return c;
  }();
  return calls;
}

// Whole-program tests cannot hear the menu; with VARNIX_TRACE_MUSIC set it says what its player does.
void trace(const char* what) {
  static const bool on = std::getenv("VARNIX_TRACE_MUSIC") != nullptr;
  if (on) std::fprintf(stderr, "music: %s\n", what);
}

// What plays, as the converter takes it in. Read on SDL's audio thread.
class Tune {
 public:
  virtual ~Tune() = default;
  // Fills out with whole frames, at most bytes of them, going round to the start at the end; fewer
  // only once the tune broke off.
  virtual std::size_t readLooped(Uint8* out, std::size_t bytes) = 0;
  virtual void rewind() = 0;
  virtual bool brokeOff() const { return false; }

  SDL_AudioFormat format = AUDIO_S16LSB;
  int channels = 0;
  int rate = 0;
};

// The usual case: read from the file as it plays, a block at a time.
class StreamedTune : public Tune {
 public:
  bool open(const std::string& path, WaveStream::Opened& opened, std::string& error) {
    opened = stream_.open(path, error);
    if (opened != WaveStream::Opened::ok) return false;
    const WaveFormat& f = stream_.format();
    switch (f.sample) {
      case WaveSample::u8:
        format = AUDIO_U8;
        break;
      case WaveSample::s16:
        format = AUDIO_S16LSB;
        break;
      case WaveSample::s32:
        format = AUDIO_S32LSB;
        break;
      case WaveSample::f32:
        format = AUDIO_F32LSB;
        break;
    }
    channels = f.channels;
    rate = f.rate;
    return true;
  }
  std::size_t readLooped(Uint8* out, std::size_t bytes) override {
    const std::size_t frameBytes = stream_.format().frameBytes();
    return stream_.readLooped(out, bytes / frameBytes) * frameBytes;
  }
  void rewind() override { stream_.rewind(); }
  bool brokeOff() const override { return stream_.brokeOff(); }

 private:
  WaveStream stream_;
};

// A compressed wave file (ADPCM, A-law, mu-law), decoded whole by SDL: rare enough that its memory
// does not matter, and so every wave file that SDL plays still plays.
class DecodedTune : public Tune {
 public:
  ~DecodedTune() override {
    if (sound_) sdl().FreeWAV(sound_);
  }
  bool load(const std::string& path, std::string& error) {
    SDL_RWops* file = sdl().RWFromFile(path.c_str(), "rb");
    SDL_AudioSpec decoded{};
    if (!file || !sdl().LoadWAV_RW(file, 1, &decoded, &sound_, &bytes_)) {
      error = sdl().GetError();
      sound_ = nullptr;
      return false;
    }
    format = decoded.format;
    channels = decoded.channels;
    rate = decoded.freq;
    frameBytes_ = SDL_AUDIO_BITSIZE(decoded.format) / 8 * std::max<std::size_t>(decoded.channels, 1);
    bytes_ -= static_cast<Uint32>(bytes_ % frameBytes_);
    if (bytes_ == 0) {
      error = "the wave file holds no sound";
      return false;
    }
    return true;
  }
  std::size_t readLooped(Uint8* out, std::size_t bytes) override {
    bytes -= bytes % frameBytes_;
    std::size_t filled = 0;
    while (filled < bytes) {
      const std::size_t n = std::min<std::size_t>(bytes - filled, bytes_ - position_);
      std::memcpy(out + filled, sound_ + position_, n);
      filled += n;
      position_ += n;
      if (position_ == bytes_) position_ = 0;
    }
    return filled;
  }
  void rewind() override { position_ = 0; }

 private:
  Uint8* sound_ = nullptr;
  Uint32 bytes_ = 0;
  std::size_t frameBytes_ = 1;
  std::size_t position_ = 0;
};

class SdlMusicPlayer : public MusicPlayer {
 public:
  // Players are made and destroyed on the UI thread.
  explicit SdlMusicPlayer(std::string audioDriver) : driver_(std::move(audioDriver)) { livePlayers().insert(this); }

  ~SdlMusicPlayer() override {
    livePlayers().erase(this);
    // Closing the device ends its thread, so nothing reads the tune after this.
    if (device_) sdl().CloseAudioDevice(device_);
    if (converter_) sdl().FreeAudioStream(converter_);
    tune_.reset();
    if (sdlAudioUp_) sdl().QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(const std::string& wavPath, std::string& error) override {
    if (!startAudio(error)) return false;
    if (tune_) {
      stop();
      sdl().LockAudioDevice(device_);
      sdl().FreeAudioStream(converter_);
      converter_ = nullptr;
      tune_.reset();
      sdl().UnlockAudioDevice(device_);
    }
    mode_ = MusicMode::notOpen;
    std::unique_ptr<Tune> tune = load(wavPath, error);
    if (!tune || !openDevice(*tune, error)) return false;
    SDL_AudioStream* converter = sdl().NewAudioStream(tune->format, static_cast<Uint8>(tune->channels), tune->rate,
                                                      deviceFormat_.format, deviceFormat_.channels, deviceFormat_.freq);
    if (!converter) {
      error = sdl().GetError();
      return false;
    }
    sdl().LockAudioDevice(device_);
    tune_ = std::move(tune);
    converter_ = converter;
    sdl().UnlockAudioDevice(device_);
    mode_ = MusicMode::stopped;
    return true;
  }

  bool play(std::string& error) override {
    if (!tune_) {
      error = "no music file is open";
      return false;
    }
    if (deviceGone()) {
      error = deviceGoneText;
      return false;
    }
    // From the start, whether it played or not; a tune that was playing is not reported as finished.
    sdl().LockAudioDevice(device_);
    tune_->rewind();
    sdl().AudioStreamClear(converter_);
    endedByItself_.store(false);
    sounding_ = true;
    sdl().UnlockAudioDevice(device_);
    sdl().PauseAudioDevice(device_, 0);
    mode_ = MusicMode::playing;
    trace("playing");
    return true;
  }

  void stop() override {
    if (!tune_) return;
    mode_ = MusicMode::stopped;
    sdl().LockAudioDevice(device_);
    const bool wasSounding = sounding_;
    sounding_ = false;
    sdl().UnlockAudioDevice(device_);
    sdl().PauseAudioDevice(device_, 1);
    // A stopped play has come to an end too; one that ended by itself has been reported already.
    if (wasSounding) postFinished();
    trace("stopped");
  }

  MusicMode mode() const override {
    if (mode_ == MusicMode::playing && (endedByItself_.load() || deviceGone())) return MusicMode::ended;
    return mode_;
  }

 private:
  static constexpr const char* deviceGoneText = "the sound device went away";
  // The most blocks one turn of the audio thread reads: a tune at several times the device's rate and
  // width needs a dozen, and a file that reads slowly must not hold the thread for long.
  static constexpr int maxBlocksPerTurn = 32;

  bool startAudio(std::string& error) {
    if (sdlAudioUp_) return true;
    if (!sdl().error.empty()) {
      error = sdl().error;
      return false;
    }
    watchReportPipe();
    // The audio subsystem brings SDL's event queue, which would otherwise take over SIGINT and
    // SIGTERM from the menu's own handling.
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!driver_.empty()) sdl().SetHint(SDL_HINT_AUDIODRIVER, driver_.c_str());
    if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = sdl().GetError();
      return false;
    }
    sdlAudioUp_ = true;
    return true;
  }

  static std::unique_ptr<Tune> load(const std::string& path, std::string& error) {
    auto streamed = std::make_unique<StreamedTune>();
    WaveStream::Opened opened;
    if (streamed->open(path, opened, error)) return streamed;
    if (opened != WaveStream::Opened::encoded) return nullptr;
    auto decoded = std::make_unique<DecodedTune>();
    if (!decoded->load(path, error)) return nullptr;
    return decoded;
  }

  // Once per run. The device takes the first tune's own rate and layout where it can, so that the
  // converter has little or nothing to do; what the device cannot take, the converter makes fit.
  bool openDevice(const Tune& tune, std::string& error) {
    if (device_) {
      if (!deviceGone()) return true;
      error = deviceGoneText;
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = tune.rate;
    want.format = tune.format;
    want.channels = static_cast<Uint8>(tune.channels);
    want.samples = 2048;
    want.callback = &SdlMusicPlayer::fill;
    want.userdata = this;
    // The device starts paused: nothing reads the tune before play.
    device_ = sdl().OpenAudioDevice(nullptr, 0, &want, &deviceFormat_, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (!device_) {
      error = sdl().GetError();
      return false;
    }
    block_.resize(WaveStream::blockBytes);
    return true;
  }

  bool deviceGone() const { return device_ && sdl().GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

  // SDL's audio thread, with the device locked: the converter is topped up from the tune until it
  // holds the device's buffer, and at the tune's end the next block comes from its start, so the loop
  // has no seam. The file is read here, a bounded number of blocks of bounded size (in practice one
  // 16 kB read from the page cache per buffer); reading ahead on the UI thread would stall the tune
  // whenever that thread is busy.
  static void SDLCALL fill(void* self, Uint8* out, int length) {
    static_cast<SdlMusicPlayer*>(self)->fill(out, length);
  }

  void fill(Uint8* out, int length) {
    int done = 0;
    if (sounding_) {
      bool broke = sdl().GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
      for (int blocks = 0; !broke && blocks < maxBlocksPerTurn && sdl().AudioStreamAvailable(converter_) < length;
           ++blocks) {
        const std::size_t n = tune_->readLooped(block_.data(), block_.size());
        if (n > 0 && sdl().AudioStreamPut(converter_, block_.data(), static_cast<int>(n)) != 0) broke = true;
        if (n == 0 || tune_->brokeOff()) broke = true;
      }
      if (broke) sdl().AudioStreamFlush(converter_);
      done = std::max(0, sdl().AudioStreamGet(converter_, out, length));
      if (broke) endByItself();
    }
    if (done < length) std::memset(out + done, deviceFormat_.silence, static_cast<std::size_t>(length - done));
  }

  // The file broke off or the device went away: the play ends, and that is reported once.
  void endByItself() {
    sounding_ = false;
    endedByItself_.store(true);
    postFinished();
  }

  // A finished play is reported on the UI thread, later, through its event loop: the report waits in
  // the player's counter, and a byte in a pipe that the loop watches wakes that thread. So the audio
  // thread, which must keep the sound coming, takes no lock and allocates nothing to report.
  void postFinished() {
    reportsWaiting_.fetch_add(1);
    if (reportPipe()[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(reportPipe()[1], &byte, 1);
    }
  }

  static std::set<SdlMusicPlayer*>& livePlayers() {
    static std::set<SdlMusicPlayer*> players;
    return players;
  }
  static int* reportPipe() {
    static int fds[2] = {-1, -1};
    return fds;
  }

  // On the UI thread, before the first report; without an application there is no one to tell.
  static void watchReportPipe() {
    static QPointer<QSocketNotifier> notifier;
    QCoreApplication* app = QCoreApplication::instance();
    if (notifier || !app) return;
    int* fds = reportPipe();
    if (fds[0] < 0 && ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
      char bytes[64];
      while (::read(reportPipe()[0], bytes, sizeof bytes) > 0) {
      }
      deliverWaitingReports();
    });
  }

  // A handler may destroy players, or stop one (which adds a report), so the players are looked up
  // afresh for every report; by then the one that posted it may be gone.
  static void deliverWaitingReports() {
    for (;;) {
      SdlMusicPlayer* player = nullptr;
      for (SdlMusicPlayer* p : livePlayers()) {
        if (p->takeReport()) {
          player = p;
          break;
        }
      }
      if (!player) return;
      player->deliverFinished();
    }
  }

  // Only the UI thread takes reports away.
  bool takeReport() {
    if (reportsWaiting_.load() == 0) return false;
    reportsWaiting_.fetch_sub(1);
    return true;
  }

  void deliverFinished() {
    if (mode_ == MusicMode::playing && (endedByItself_.load() || deviceGone())) mode_ = MusicMode::ended;
    notifyFinished();
  }

  std::string driver_;
  bool sdlAudioUp_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec deviceFormat_{};
  MusicMode mode_ = MusicMode::notOpen;
  // Shared with the audio thread, under the device's lock.
  std::unique_ptr<Tune> tune_;
  SDL_AudioStream* converter_ = nullptr;
  std::vector<Uint8> block_;
  bool sounding_ = false;  // from play until stop or the tune's own end
  std::atomic<bool> endedByItself_{false};
  std::atomic<int> reportsWaiting_{0};
};

MusicPlayer* installed = nullptr;

MusicPlayer& sdlPlayer() {
  static const std::unique_ptr<MusicPlayer> player = makeSdlMusicPlayer();
  return *player;
}

}  // namespace

std::unique_ptr<MusicPlayer> makeSdlMusicPlayer(std::string audioDriver) {
  return std::make_unique<SdlMusicPlayer>(std::move(audioDriver));
}

MusicPlayer& musicPlayer() { return installed ? *installed : sdlPlayer(); }

MusicPlayer* setMusicPlayer(MusicPlayer* p) {
  MusicPlayer* previous = installed;
  installed = p;
  return previous;
}

}  // namespace platform
