#include "startup.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "kit/menuDialog.h"
#include "kit/messages.h"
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
#include "options/options_player.h"
#include "options/options_sound.h"
#include "options/ship.h"
#include "platform/desktop.h"
#include "platform/fileOps.h"
#include "platform/programFolder.h"
#include "platform/singleInstance.h"
#include "platform/terminationSignals.h"
#include "settings/errorMessages.h"
#include "settings/profile.h"
#include "settings/profile_new.h"
#include "shell/About.h"
#include "shell/credits.h"
#include "shell/fontWarmUp.h"
#include "shell/gameResoruces.h"
#include "shell/gameResorucesForms.h"
#include "shell/main.h"
#include "shell/screenResForm.h"
#include "shell/skin.h"
#include "shell/skinLoad.h"
#include "shell/stats.h"
#include "singleplayer/mapSelection.h"
#include "singleplayer/mapinfo.h"
#include "singleplayer/rankingSingle.h"
#include "singleplayer/singlePlayerBots.h"
#include "singleplayer/singleplayer.h"

namespace {

const char* const languageFile = "language.ini";

// Creates one window and counts its step on the splash.
template <class T>
void create(T*& instance, bool step = true) {
  instance = new T();
  if (step) FRM_skinLoad->progressStep();
}

}  // namespace

bool createWindows() {
  MenuDialog::setSkinner(&loadMenuSkin);
  FRM_main = new TFRM_main();
  if (FRM_main->abortStart) return false;
  FRM_main->hide();
  FRM_skinLoad->progressStep();
  FRM_skinLoad->progressStep();
  MenuDialog::setOwnerWindow(FRM_main);

  create(FRM_profile);
  create(FRM_profileCreate);
  create(FRM_ship);
  create(FRM_about);
  create(FRM_multiplayer_sessionList);
  create(FRM_singleplayer);
  create(FRM_ip);
  create(FRM_mapSelection);
  create(FRM_avatar);
  create(FRM_rankingSingle);
  create(FRM_mapInfo);
  create(FRM_screenRes);
  create(FRM_multiplayerLobby);
  create(FRM_serverCreate);
  create(FRM_optionsPlayer);
  create(FRM_playerColor);
  create(FRM_optionsControls);
  create(FRM_input);
  create(FRM_optionsGraphics);
  create(FRM_optionsSound);
  create(FRM_optionsHud);
  create(FRM_optionsNetwork);
  create(FRM_optionsDebug);
  create(FRM_singlePlayerBots);
  create(FRM_waitForServer, false);
  create(FRM_credits);
  create(FRM_stats);
  // A joined session list hands over to the lobby; the lobby window lies beside the list, not below
  // it, so the start-up that made both connects them.
  setClientLobbyOpener([](const std::string& sessionName, int id, const std::string& hostAddress) {
    FRM_multiplayerLobby->lobbyOpen(false, sessionName, id, hostAddress);
  });
  return true;
}

void localizeWindows() {
  // The splash, the map selection, the ranking, the screen modes, the network options, the bot
  // selection and the statistics keep their design texts.
  QWidget* const localised[] = {
      FRM_main,           FRM_profile,         FRM_profileCreate,   FRM_ship,
      FRM_multiplayer_sessionList, FRM_singleplayer, FRM_ip,        FRM_mapInfo,
      FRM_serverCreate,   FRM_optionsPlayer,   FRM_playerColor,     FRM_optionsControls,
      FRM_input,          FRM_optionsGraphics, FRM_optionsSound,    FRM_optionsHud,
      FRM_optionsDebug,   FRM_waitForServer,   FRM_multiplayerLobby, FRM_credits,
      FRM_about,          FRM_avatar,
  };
  for (QWidget* w : localised) localizeForm(w, languageFile);
}

int runMenu(int argc, char** argv) {
  // On a Wayland session the menu runs through Xwayland by default. Natively, a Wayland client cannot
  // stay above other windows, place its dialogs or read the keyboard's state (the key capture reads the
  // X key map), and a full-screen request is only a wish; through Xwayland the window manager honours
  // the full-screen, above-all lock as on X, so the task bar stays hidden. The display mode is the
  // compositor's either way. The engine inherits the choice, so the menu and the engine's window are
  // stacked by one window manager. The player's own QT_QPA_PLATFORM (or -platform) always wins, and
  // native Wayland, chosen so, still plays: the lock is then the compositor's full screen alone.
  const std::string qtPlatform = platform::menuQtPlatform(platform::sessionEnvironment());
  if (!qtPlatform.empty()) setenv("QT_QPA_PLATFORM", qtPlatform.c_str(), 0);

  platform::SingleInstance instance(instanceMutexName);
  if (!instance.error().empty()) {
    // Without the guard a second copy could not be told apart from the first: refuse to start, and
    // say why where the player's support looks and on the terminal.
    settings::errorLog(instance.error() + "\r\n");
    std::fprintf(stderr, "menu: %s\n", instance.error().c_str());
    return 1;
  }
  if (!instance.acquired()) {
    // Also on the terminal: a menu started on a display nobody sees has nobody to read its box.
    std::fprintf(stderr, "menu: another copy of the menu is running; only one can run at a time\n");
    QApplication app(argc, argv);
    DialogPrompter standardBoxes;
    platform::setPrompter(&standardBoxes);
    plainMessage("Only one Varnix menu can run at a time!");
    platform::setPrompter(nullptr);
    return 1;
  }
  // Only now, holding the guard, no write of another copy can be under way in these folders.
  platform::removeInterruptedWrites(platform::programFolder());
  platform::removeInterruptedWrites(platform::programPath("profiles"));

  QApplication app(argc, argv);
  const FontDatabaseWarmUp fonts;
  // The hidden splash is the application's first window; only the main window's close ends the run.
  QApplication::setQuitOnLastWindowClosed(false);
  DialogPrompter dialogs;
  platform::setPrompter(&dialogs);

  FRM_skinLoad = new TFRM_skinLoad();
  FRM_skinLoad->setProgressMax(29);
  loadLanguageTables();
  FRM_skinLoad->progressStep();

  if (!createWindows()) {
    platform::setPrompter(nullptr);
    return 0;
  }
  localizeWindows();
  // Ended by a signal, the menu still leaves the display and the task bar as it found them.
  // Nothing is left to save at that point (every write has reached its file), so the program ends
  // right there instead of asking its exit question.
  platform::runOnTermination([] {
    FRM_main->giveDesktopBack();
    std::_Exit(EXIT_SUCCESS);
  });
  FRM_main->finishStartup();
  FRM_skinLoad->hide();
  const int code = app.exec();
  platform::setPrompter(nullptr);
  return code;
}
