// The host's side of the lobby window: its own slot, the settings fields, the announcements, FIGHT and
// the engine's start. What each of them decides is in lobbyHostRules; here it is shown and sent.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "engine/exec.h"
#include "kit/menuServices.h"
#include "multiplayer/lobbyHandlers.h"
#include "multiplayer/lobbyHostRules.h"
#include "multiplayer/multiplayer_lobby.h"
#include "multiplayer/multiplayer_lobbyPlayer.h"
#include "multiplayer/netPorts.h"
#include "platform/cp1252.h"
#include "settings/iniParse.h"
#include "settings/playerProfile.h"

namespace {

// How long the host's start waits between two looks at the engine.
constexpr unsigned long kEnginePollMs = 25;

}  // namespace

bool TFRM_multiplayerLobby::hostBuildSlotRows() {
  for (QWidget* w : std::initializer_list<QWidget*>{CBO_map, CBO_botLevel, EDT_timeLimt, EDT_scoreLimit, BTN_createSession}) {
    w->setEnabled(true);
  }
  IniSession ini;
  if (!ini.opened()) return false;
  namespace server = settings::keys::server;
  CBO_map->setCurrentIndex(lobby::storedMapIndex(settings::read(server::mapCycleCurrent)));
  EDT_timeLimt->setText(platform::fromCp1252(settings::read(server::limitTime)));
  EDT_scoreLimit->setText(platform::fromCp1252(settings::read(server::limitScore)));
  return true;
}

bool TFRM_multiplayerLobby::fillOwnSlot() {
  IniSession ini;
  if (!ini.opened()) return false;
  lobby::TInsertFormat own;
  own.slotIndex = 0;
  const settings::PlayerProfile player = settings::readPlayerProfile();
  own.name = player.name;
  own.ship = player.ship;
  own.avatar = player.avatar;
  own.red = player.red;
  own.green = player.green;
  own.blue = player.blue;
  ini.end();
  // Into the state before anything is shown: the server already runs, and a joiner must never be
  // given the host's slot while a picture message holds the window up.
  editState([&](lobby::LobbyState& s) {
    own.address = s.ownIp;
    lobby::setPlayer(s.rows[0], own);
    s.ownName = own.name;
    return true;
  });
  rows[0]->setPlayer(own);
  rows[0]->refreshRow();
  return true;
}

void TFRM_multiplayerLobby::settingChanged() {
  lobby::ShownSettings shown;
  shown.mapIndex = CBO_map->currentIndex();
  shown.botLevelIndex = CBO_botLevel->currentIndex();
  shown.timeLimit = platform::toCp1252(EDT_timeLimt->text());
  shown.scoreLimit = platform::toCp1252(EDT_scoreLimit->text());
  std::vector<std::string> lines;
  editState([&](lobby::LobbyState& s) {
    lines = lobby::followSettings(s, shown);
    return true;
  });
  for (std::string& line : lines) toClients(std::move(line));
}

void TFRM_multiplayerLobby::announceSlot(int slotNumber) {
  const lobby::LobbyState s = state();
  if (!lobby::validSlot(slotNumber - 1)) return;
  toClients(lobby::slotRefreshLine(s.rows[static_cast<size_t>(slotNumber - 1)], slotNumber - 1));
}

void TFRM_multiplayerLobby::announceSlotOpen(int slotNumber) {
  toClients(lobby::slotOtherRefreshLine(slotNumber - 1, true));
}

void TFRM_multiplayerLobby::announceSlotClosed(int slotNumber) {
  toClients(lobby::slotOtherRefreshLine(slotNumber - 1, false));
}

void TFRM_multiplayerLobby::kickSlot(int, const std::string& address) {
  if (address.empty()) return;
  toPeer(address, lobby::buildLine(lobby::cmd::playerKicked));
}

void TFRM_multiplayerLobby::updateFightButton() {
  const lobby::LobbyState s = state();
  if (!s.isHost) return;
  BTN_createSession->setEnabled(lobby::everyoneReady(s));
}

void TFRM_multiplayerLobby::startGame() {
  // Once: the button of a lobby that is already starting (or has ended) does nothing.
  if (finishing_ || !lobby::mayBeginLoading(state())) return;
  hideWhileModal();
  lobby::writeServerSettings(state());
  std::string loading;
  editState([&](lobby::LobbyState& st) {
    loading = lobby::beginLoading(st);
    return true;
  });
  const lobby::LobbyState s = state();
  // A start reported by an earlier engine that ended without its close notice must not count for this one.
  engineStarted = false;
  engineRun(hostParameters(s.mapIndex + 1, s.sessionName, netPorts().game), enginePath());
  toClients(std::move(loading));
  lobby::EngineLook look;
  // The engine's start notice reaches engineStarted through the window messages handled here.
  for (;;) {
    look.started = engineStarted;
    look.running = engineIsRunning();
    QThread::msleep(kEnginePollMs);
    QCoreApplication::processEvents();
    if (lobby::loadingDecided(look)) break;
  }
  lobby::LoadingEnd end;
  editState([&](lobby::LobbyState& st) {
    end = lobby::endLoading(st, look);
    return true;
  });
  for (std::string& line : end.lines) toClients(std::move(line));
  if (end.showLobbyAgain) showAgain();
  requestClose();
}
