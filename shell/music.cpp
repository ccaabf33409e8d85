#include "shell/music.h"

#include <chrono>
#include <string>
#include <thread>

#include "kit/menuServices.h"
#include "platform/fileOps.h"
#include "platform/musicPlayer.h"
#include "platform/programFolder.h"
#include "settings/errorMessages.h"
#include "settings/iniParse.h"
#include "settings/settingKeys.h"

void menuStartMusic() {
  if (menuFlags().noMusic) return;

  // Without a settings file (no profile chosen yet) the music plays.
  if (platform::fileExists(iniFilePath())) {
    IniSession ini;
    const bool active = settings::read(settings::keys::audio::musicActive);
    ini.end();
    if (!active) {
      menuStopMusic();
      return;
    }
  }

  // A moment for a stop issued just before (a profile change stops and starts in one go) to settle in
  // the player before it is asked whether it plays.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));

  platform::MusicPlayer& player = platform::musicPlayer();
  if (player.isPlaying()) return;

  const std::string wav = platform::programPath("music/menu.wav");
  // The music is optional data: a folder without it simply has a silent menu.
  if (!platform::fileExists(wav)) return;

  player.setFinishedHandler(&menuMusicFinished);
  std::string error;
  if (!player.open(wav, error) || !player.play(error)) settings::errorLog(settings::err::playMusic144, error);
}

void menuStopMusic() {
  if (menuFlags().noMusic) return;
  platform::MusicPlayer& player = platform::musicPlayer();
  if (player.isPlaying()) player.stop();
}

void menuMusicFinished() {
  // The player also reports a tune it was told to stop; only one that ended on its own comes back.
  if (platform::musicPlayer().mode() != platform::MusicMode::stopped) menuStartMusic();
}

void installMenuMusic() {
  setMusicHooks(&menuStartMusic, &menuStopMusic);
}
