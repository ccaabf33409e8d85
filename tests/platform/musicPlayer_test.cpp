// The SDL music player on SDL's dummy audio driver, which calls the player for sound at the pace of a
// real device and plays it nowhere: what the player reports, and when, for a stop, a replaced file, a
// file that breaks off under it, and files it refuses or hands to SDL's decoder; and on its disk
// driver, what comes out.
#include "platform/musicPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testSupport.h"
#include "waveFiles.h"

namespace {

using namespace waveFiles;
using platform::MusicMode;

// Mono 16-bit at 22050 Hz: a soft saw, `seconds` long.
std::string tune(double seconds) {
  std::string sound;
  const int frames = int(22050 * seconds);
  for (int i = 0; i < frames; ++i) sound += le16(unsigned((i % 200) * 40));
  return riff({fmtChunk(1, 1, 22050, 16), dataChunk(sound)});
}

class SdlMusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player = platform::makeSdlMusicPlayer("dummy");
    player->setFinishedHandler([this] {
      seen.push_back(player->mode());
      onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
  }
  bool open(const std::string& name, const std::string& bytes) {
    folder.write(name, bytes);
    error.clear();
    return player->open(folder.path(name), error);
  }
  bool play() { return player->play(error); }
  // What is already queued for the UI thread runs; the player reports through that queue.
  void runQueued() { QCoreApplication::processEvents(); }

  TempProgramFolder folder;
  std::unique_ptr<platform::MusicPlayer> player;
  std::string error;
  std::vector<MusicMode> seen;  // the mode at each report
  bool onUiThread = true;
};

TEST_F(SdlMusicPlayerTest, ReportsAStoppedOrReplacedPlayOnceOnTheUiThread) {
  EXPECT_EQ(player->mode(), MusicMode::notOpen);
  ASSERT_TRUE(open("a.wav", tune(2))) << error;
  EXPECT_EQ(player->mode(), MusicMode::stopped);
  ASSERT_TRUE(play()) << error;
  EXPECT_EQ(player->mode(), MusicMode::playing);

  player->stop();
  EXPECT_EQ(player->mode(), MusicMode::stopped);
  EXPECT_TRUE(seen.empty()) << "the report comes through the event queue, not from inside stop";
  runQueued();
  EXPECT_EQ(seen, std::vector<MusicMode>{MusicMode::stopped});
  // Stopping what does not play reports nothing more.
  player->stop();
  runQueued();
  EXPECT_EQ(seen.size(), 1u);

  // Playing again is from the start, and a play of a playing tune ends nothing.
  ASSERT_TRUE(play()) << error;
  ASSERT_TRUE(play()) << error;
  runQueued();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(player->mode(), MusicMode::playing);

  // Another file stops the one that plays.
  ASSERT_TRUE(open("b.wav", tune(1))) << error;
  EXPECT_EQ(player->mode(), MusicMode::stopped);
  runQueued();
  EXPECT_EQ(seen, (std::vector<MusicMode>{MusicMode::stopped, MusicMode::stopped}));
  EXPECT_TRUE(onUiThread);
}

// SDL's disk driver writes what the device would play into a file, at the pace of a real device: the
// tune must come out from its first frame, whole, and round again with not a frame lost or doubled.
TEST(SdlMusicPlayerOnDisk, PlaysTheTuneWholeAndGoesRoundWithoutASeam) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && std::string(driver) != "disk") GTEST_SKIP() << "SDL_AUDIODRIVER chooses " << driver;
  TempProgramFolder folder;
  ScopedEnv output("SDL_DISKAUDIOFILE", folder.path("played.raw").c_str());
  // Samples 1 to 3000 at 22050 Hz, mono: silence (0) is never one of them.
  constexpr int frames = 3000;
  std::string sound;
  for (int i = 1; i <= frames; ++i) sound += le16(unsigned(i));
  folder.write("menu.wav", riff({fmtChunk(1, 1, 22050, 16), dataChunk(sound)}));

  auto player = platform::makeSdlMusicPlayer("disk");
  std::string error;
  if (!player->open(folder.path("menu.wav"), error)) GTEST_SKIP() << "no disk audio here: " << error;
  ASSERT_TRUE(player->play(error)) << error;
  // The samples since the first one that is not silence, up to the next silence.
  auto played = [&] {
    std::vector<int> run;
    const std::string raw = folder.exists("played.raw") ? folder.read("played.raw") : "";
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
      const int v = static_cast<unsigned char>(raw[i]) | static_cast<unsigned char>(raw[i + 1]) << 8;
      if (v != 0)
        run.push_back(v);
      else if (!run.empty())
        break;
    }
    return run;
  };
  ASSERT_TRUE(waitFor([&] { return played().size() >= 3 * frames; })) << "played " << played().size() << " samples";
  player->stop();
  const std::vector<int> run = played();
  std::size_t wrong = 0;
  while (wrong < run.size() && run[wrong] == int(wrong % frames) + 1) ++wrong;
  EXPECT_EQ(wrong, run.size()) << "sample " << wrong << " is " << run[wrong];
}

TEST_F(SdlMusicPlayerTest, AFileThatBreaksOffWhilePlayingEndsThePlayByItself) {
  ASSERT_TRUE(open("menu.wav", tune(3))) << error;
  ASSERT_TRUE(play()) << error;
  // The tune is read as it plays: cut to its header, the file has nothing left to give.
  ASSERT_EQ(::truncate(folder.path("menu.wav").c_str(), 44), 0);
  ASSERT_TRUE(waitFor([&] { return !seen.empty(); })) << "the play did not end";
  EXPECT_EQ(seen, std::vector<MusicMode>{MusicMode::ended});
  EXPECT_EQ(player->mode(), MusicMode::ended);
  EXPECT_TRUE(onUiThread);
  // Ended by itself, it was reported already: a stop now reports nothing more.
  player->stop();
  runQueued();
  EXPECT_EQ(seen.size(), 1u);

  // Opened again, the file is refused in the reader's words.
  EXPECT_FALSE(player->open(folder.path("menu.wav"), error));
  EXPECT_EQ(error, "the wave file holds no sound");
  EXPECT_EQ(player->mode(), MusicMode::notOpen);
}

TEST_F(SdlMusicPlayerTest, RefusesWhatItCannotPlayAndHandsCompressedSoundToSdl) {
  EXPECT_FALSE(open("text.wav", "not a tune at all"));
  EXPECT_EQ(error, "not a wave file");
  EXPECT_EQ(player->mode(), MusicMode::notOpen);
  EXPECT_FALSE(play());
  EXPECT_EQ(error, "no music file is open");

  // Mu-law, decoded by SDL as a whole.
  ASSERT_TRUE(open("law.wav", riff({fmtChunk(7, 1, 8000, 8), dataChunk(std::string(8000, '\x7F'))}))) << error;
  ASSERT_TRUE(play()) << error;
  EXPECT_EQ(player->mode(), MusicMode::playing);
  player->stop();
  runQueued();
  EXPECT_EQ(seen, std::vector<MusicMode>{MusicMode::stopped});

  // ADPCM that SDL's decoder cannot make sense of: its own words.
  EXPECT_FALSE(open("adpcm.wav", riff({fmtChunk(2, 1, 22050, 4), dataChunk("xy")})));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(player->mode(), MusicMode::notOpen);
}

}  // namespace
