// Every dialog opens centred on its screen: on its first showing, when the layout has not yet given it
// its real size, and on later showings after its size changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <functional>
#include <memory>

#include "kit/menuDialog.h"
#include "multiplayer/ip.h"
#include "multiplayer/multiplayer_lobby.h"
#include "multiplayer/multiplayer_serverCreate.h"
#include "multiplayer/multiplayer_sessionList.h"
#include "multiplayer/waitForServer.h"
#include "options/avatar.h"
#include "options/input.h"
#include "options/options_color.h"
#include "options/options_controls.h"
#include "options/options_debug.h"
#include "options/options_graphics.h"
#include "options/options_hud.h"
#include "options/options_network.h"
#include "options/options_sound.h"
#include "options/ship.h"
#include "playerOptionsWithItsDialogs.h"
#include "settings/profile.h"
#include "settings/profile_new.h"
#include "shell/About.h"
#include "shell/credits.h"
#include "shell/stats.h"
#include "singleplayer/mapSelection.h"
#include "singleplayer/mapinfo.h"
#include "singleplayer/rankingSingle.h"
#include "singleplayer/singlePlayerBots.h"
#include "singleplayer/singleplayer.h"
#include "testSupport.h"

namespace {

struct Dialog {
  const char* name;
  std::function<std::unique_ptr<MenuDialog>()> make;
};

std::string printName(const ::testing::TestParamInfo<Dialog>& info) { return info.param.name; }

template <class T>
Dialog row(const char* name) {
  return {name, [] { return std::make_unique<T>(); }};
}

// The frame's gaps to the screen's edges, read from the screen as it is now, differ by at most a pixel.
::testing::AssertionResult centred(const MenuDialog& d) {
  const QRect area = d.screen()->availableGeometry();
  const QRect frame = d.frameGeometry();
  const int left = frame.left() - area.left(), right = area.right() - frame.right();
  const int top = frame.top() - area.top(), bottom = area.bottom() - frame.bottom();
  if (std::abs(left - right) <= 1 && std::abs(top - bottom) <= 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                       << "x" << frame.height() << " on " << area.width() << "x"
                                       << area.height() << ": gaps left/right " << left << "/" << right
                                       << ", top/bottom " << top << "/" << bottom;
}

class DialogCentre : public SettingsFolderTest, public ::testing::WithParamInterface<Dialog> {};

TEST_P(DialogCentre, OnEveryShowingForItsRealSize) {
  std::unique_ptr<MenuDialog> d = GetParam().make();
  // As the opening routines do: centre while preparing, then show.
  d->centreOnScreen();
  d->show();
  QApplication::processEvents();
  EXPECT_TRUE(centred(*d)) << "first showing";

  d->hide();
  d->show();
  QApplication::processEvents();
  EXPECT_TRUE(centred(*d)) << "second showing";

  // Grown between two showings (a longer text, a list filled): the window is placed for its new size.
  d->hide();
  d->centreOnScreen();
  // (Within the room the screen leaves: a window larger than its screen is kept on it, not centred.)
  const QSize room = (d->screen()->availableGeometry().size() - d->frameGeometry().size()) / 2;
  d->setMinimumSize(d->size() + QSize(120, 60).boundedTo(room).expandedTo(QSize(0, 0)));
  d->show();
  QApplication::processEvents();
  EXPECT_TRUE(centred(*d)) << "showing after growing";
  d->hide();
}

INSTANTIATE_TEST_SUITE_P(
    EveryDialog, DialogCentre,
    ::testing::Values(row<TFRM_profile>("profile"), row<TFRM_profileCreate>("profileCreate"),
                      row<TFRM_about>("about"), row<TFRM_credits>("credits"), row<TFRM_stats>("stats"),
                      row<TFRM_singleplayer>("singleplayer"), row<TFRM_mapInfo>("mapInfo"),
                      row<TFRM_mapSelection>("mapSelection"), row<TFRM_singlePlayerBots>("singlePlayerBots"),
                      row<TFRM_rankingSingle>("rankingSingle"), row<PlayerOptionsWithItsDialogs>("player"),
                      row<TFRM_ship>("ship"), row<TFRM_avatar>("avatar"), row<TFRM_playerColor>("color"),
                      row<TFRM_optionsControls>("controls"), row<TFRM_input>("input"),
                      row<TFRM_optionsGraphics>("graphics"), row<TFRM_optionsSound>("sound"),
                      row<TFRM_optionsDebug>("debug"), row<TFRM_optionsHud>("hud"),
                      row<TFRM_optionsNetwork>("network"), row<TFRM_serverCreate>("serverCreate"),
                      row<TFRM_multiplayer_sessionList>("sessionList"), row<TFRM_ip>("ip"),
                      row<TFRM_multiplayerLobby>("lobby"), row<TFRM_waitForServer>("waitForServer")),
    printName);

}  // namespace

// Margins from a size X reported late are no frame: taken for one, they centred the exit question as
// if it were 220 px wider and 56 px taller than it is.
TEST(DialogFrame, OnlyMarginsAWindowManagerCouldDrawCountAsItsFrame) {
  struct Case {
    QMargins margins;  // left, top, right, bottom
    bool frame;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, true},      // no frame at all
      {{1, 24, 1, 1}, true},     // openbox
      {{4, 28, 4, 4}, true},     // xfwm4
      {{10, 37, 10, 10}, true},  // mutter, with its shadow
      {{5, 30, 220, 56}, false},  // a first 100x30 reported after the real size
      {{5, 30, 25, 4}, false},    // the same, late in width only
      {{-3, 24, -3, 1}, false},   // a frame larger than the window
      {{2, 90, 2, 2}, false},     // no title bar is that tall
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPlausibleFrame(c.margins), c.frame) << c.margins.left() << "," << c.margins.top() << ","
                                                     << c.margins.right() << "," << c.margins.bottom();
  }
}
