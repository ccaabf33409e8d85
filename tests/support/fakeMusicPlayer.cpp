#include "fakeMusicPlayer.h"

namespace platform {

bool FakeMusicPlayer::open(const std::string& wavPath, std::string& error) {
  calls_.push_back("open " + wavPath);
  // Like the real one: opening another file first stops what plays.
  if (mode_ == MusicMode::playing) {
    mode_ = MusicMode::stopped;
    notifyFinished();
  }
  if (!failOpen.empty()) {
    mode_ = MusicMode::notOpen;
    error = failOpen;
    return false;
  }
  mode_ = MusicMode::stopped;
  return true;
}

bool FakeMusicPlayer::play(std::string& error) {
  calls_.push_back("play");
  if (!failPlay.empty()) {
    error = failPlay;
    return false;
  }
  if (mode_ == MusicMode::notOpen) {
    error = "no music file is open";
    return false;
  }
  mode_ = MusicMode::playing;
  return true;
}

void FakeMusicPlayer::stop() {
  calls_.push_back("stop");
  if (mode_ == MusicMode::notOpen) return;
  const bool wasPlaying = mode_ == MusicMode::playing;
  mode_ = MusicMode::stopped;
  // The real player reports a stopped tune as finished too; the handler must see the stop in mode().
  if (wasPlaying) notifyFinished();
}

void FakeMusicPlayer::endByItself() {
  mode_ = MusicMode::ended;
  notifyFinished();
}

}  // namespace platform
