#include "musicPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/sdlLibrary.h"

namespace platform {
namespace {

// SDL's mixer brings codecs and sound servers on top of SDL: like SDL, it is loaded when the menu first
// plays, so a menu that never plays (noMusic) never loads it.
struct SdlCalls {
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&::SDL_GetError) GetError = nullptr;
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_LoadMUS) LoadMUS = nullptr;
  decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
  decltype(&::Mix_HookMusicFinished) HookMusicFinished = nullptr;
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
    void* mixer = core ? ::dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW) : nullptr;
    if (core && !mixer) {
      const char* text = ::dlerror();
      why = text ? text : "unknown reason";
    }
    if (!mixer) {
      c.error = "cannot load the sound libraries: " + why;
      return c;
    }
    c.bind(core, "SDL_SetHint", c.SetHint);
    c.bind(core, "SDL_InitSubSystem", c.InitSubSystem);
    c.bind(core, "SDL_QuitSubSystem", c.QuitSubSystem);
    c.bind(core, "SDL_GetError", c.GetError);
    c.bind(mixer, "Mix_OpenAudio", c.OpenAudio);
    c.bind(mixer, "Mix_CloseAudio", c.CloseAudio);
    c.bind(mixer, "Mix_LoadMUS", c.LoadMUS);
    c.bind(mixer, "Mix_FreeMusic", c.FreeMusic);
    c.bind(mixer, "Mix_PlayMusic", c.PlayMusic);
    c.bind(mixer, "Mix_HaltMusic", c.HaltMusic);
    c.bind(mixer, "Mix_PlayingMusic", c.PlayingMusic);
    c.bind(mixer, "Mix_HookMusicFinished", c.HookMusicFinished);
    return c;
  }();
  return calls;
}

class SdlMusicPlayer;
// SDL_mixer has a single music stream and a single end-of-music hook, so at most one player owns them.
std::atomic<SdlMusicPlayer*> hookOwner{nullptr};

// Whole-program tests cannot hear the menu; with VARNIX_TRACE_MUSIC set it says what its player does.
void trace(const char* what) {
  static const bool on = std::getenv("VARNIX_TRACE_MUSIC") != nullptr;
  if (on) std::fprintf(stderr, "music: %s\n", what);
}

class SdlMusicPlayer : public MusicPlayer {
 public:
  explicit SdlMusicPlayer(std::string audioDriver) : driver_(std::move(audioDriver)) {}

  ~SdlMusicPlayer() override {
    SdlMusicPlayer* self = this;
    hookOwner.compare_exchange_strong(self, nullptr);
    if (deviceOpen_) {
      sdl().HookMusicFinished(nullptr);
      sdl().HaltMusic();
    }
    if (music_) sdl().FreeMusic(music_);
    if (deviceOpen_) sdl().CloseAudio();
    if (sdlAudioUp_) sdl().QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(const std::string& wavPath, std::string& error) override {
    if (!openDevice(error)) return false;
    if (music_) {
      stop();
      sdl().FreeMusic(music_);
      music_ = nullptr;
    }
    mode_ = MusicMode::notOpen;
    music_ = sdl().LoadMUS(wavPath.c_str());
    if (!music_) {
      error = sdl().GetError();
      return false;
    }
    mode_ = MusicMode::stopped;
    return true;
  }

  bool play(std::string& error) override {
    if (!music_) {
      error = "no music file is open";
      return false;
    }
    // Loops of -1: the mixer starts the tune again at its end by itself, for as long as it plays.
    if (sdl().PlayMusic(music_, -1) != 0) {
      error = sdl().GetError();
      return false;
    }
    mode_ = MusicMode::playing;
    trace("playing");
    return true;
  }

  void stop() override {
    if (!music_) return;
    mode_ = MusicMode::stopped;
    sdl().HaltMusic();
    trace("stopped");
  }

  MusicMode mode() const override {
    // The mixer may have dropped the tune on its own since we last looked (the device went away).
    if (mode_ == MusicMode::playing && deviceOpen_ && !sdl().PlayingMusic()) return MusicMode::ended;
    return mode_;
  }

 private:
  bool openDevice(std::string& error) {
    if (deviceOpen_) return true;
    if (!sdl().error.empty()) {
      error = sdl().error;
      return false;
    }
    if (!sdlAudioUp_) {
      if (!driver_.empty()) sdl().SetHint(SDL_HINT_AUDIODRIVER, driver_.c_str());
      if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = sdl().GetError();
        return false;
      }
      sdlAudioUp_ = true;
    }
    if (sdl().OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 2048) != 0) {
      error = sdl().GetError();
      return false;
    }
    deviceOpen_ = true;
    hookOwner.store(this);
    sdl().HookMusicFinished(&SdlMusicPlayer::musicFinished);
    return true;
  }

  // SDL calls this on its audio thread when a tune ends by itself, and inside Mix_HaltMusic on ours,
  // with the mixer locked both times: no mixer call may happen here. The handler runs later on the UI
  // thread, through the application's event queue, and finds the player there again only if it still
  // exists (it is destroyed on that thread too).
  static void musicFinished() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [] {
          if (SdlMusicPlayer* p = hookOwner.load()) p->deliverFinished();
        },
        Qt::QueuedConnection);
  }

  void deliverFinished() {
    if (mode_ == MusicMode::playing && !sdl().PlayingMusic()) mode_ = MusicMode::ended;
    notifyFinished();
  }

  std::string driver_;
  bool sdlAudioUp_ = false;
  bool deviceOpen_ = false;
  Mix_Music* music_ = nullptr;
  MusicMode mode_ = MusicMode::notOpen;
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

MusicPlayer& musicPlayer() {
  return installed ? *installed : sdlPlayer();
}

MusicPlayer* setMusicPlayer(MusicPlayer* p) {
  MusicPlayer* previous = installed;
  installed = p;
  return previous;
}

}  // namespace platform
