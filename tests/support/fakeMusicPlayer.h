#pragma once
#include <string>
#include <vector>

#include "platform/musicPlayer.h"

namespace platform {

// Records every call as a line ("open <path>", "play", "stop"); open and play fail while a failure
// text is set.
class FakeMusicPlayer : public MusicPlayer {
 public:
  bool open(const std::string& wavPath, std::string& error) override;
  bool play(std::string& error) override;
  void stop() override;
  MusicMode mode() const override { return mode_; }

  // The tune ends by itself: the mode becomes ended and the finished handler runs.
  void endByItself();
  void setMode(MusicMode m) { mode_ = m; }

  std::string failOpen;  // non-empty: open fails with this text
  std::string failPlay;  // non-empty: play fails with this text
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

 private:
  MusicMode mode_ = MusicMode::notOpen;
  std::vector<std::string> calls_;
};

}  // namespace platform
