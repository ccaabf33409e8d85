#pragma once
#include <functional>
#include <memory>
#include <string>

// The menu's music player: one wave file, played over and over. The real one streams it from the file
// through SDL's audio device; tests install one of their own that records what it was asked and can
// be told to fail.
#include "platform/scopedInstall.h"

namespace platform {

enum class MusicMode {
  notOpen,  // nothing opened yet, or the last open failed
  stopped,  // opened, and either never played or stopped on request
  playing,
  ended,    // the tune ended by itself (the device went away, the file broke off)
};

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;

  // Opens wavPath for playing, replacing any file opened before (which stops it). False with the
  // library's or the system's text in error when the audio device or the file cannot be used.
  virtual bool open(const std::string& wavPath, std::string& error) = 0;
  // Plays the opened file from the start; at its end it starts again by itself.
  virtual bool play(std::string& error) = 0;
  virtual void stop() = 0;
  virtual MusicMode mode() const = 0;
  bool isPlaying() const { return mode() == MusicMode::playing; }

  // Called on the UI thread whenever a play has come to an end: by itself or because it was stopped or
  // replaced. The handler tells the cases apart by mode(). Null removes it.
  void setFinishedHandler(std::function<void()> handler) { finished_ = std::move(handler); }

 protected:
  void notifyFinished() {
    if (finished_) finished_();
  }

 private:
  std::function<void()> finished_;
};

// The SDL player. audioDriver, when not empty, chooses SDL's audio driver ("dummy" or "disk" on
// a machine without sound card); otherwise SDL picks one, or takes SDL_AUDIODRIVER from the environment.
// Its end-of-play notifications are handed to the Qt event loop of the application, as the tune's end
// is found on SDL's audio thread.
std::unique_ptr<MusicPlayer> makeSdlMusicPlayer(std::string audioDriver = {});

// The player in use. Until one is installed this is an SDL player created on first use.
MusicPlayer& musicPlayer();
// Installs p (not owned; null restores the SDL player) and returns the one it replaced (null when that
// was the SDL player).
MusicPlayer* setMusicPlayer(MusicPlayer* p);

// Installs a player for the lifetime of a scope (tests).
using ScopedMusicPlayer = ScopedInstall<MusicPlayer, setMusicPlayer>;

}  // namespace platform
