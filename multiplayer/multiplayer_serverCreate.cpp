#include "multiplayer_serverCreate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "engine/exec.h"
#include "multiplayer/lobbyHandlers.h"
#include "multiplayer/multiplayer_lobby.h"
#include "multiplayer/multiplayer_lobbyPlayer.h"
#include "multiplayer/netPorts.h"
#include "platform/cp1252.h"
#include "settings/iniParse.h"
#include "settings/playerProfile.h"
#include "shell/gameResoruces.h"
#include "shell/gameResorucesForms.h"
#include "shell/menuServices.h"

TFRM_serverCreate* FRM_serverCreate = nullptr;

using platform::MsgButton;
using platform::MsgKind;

namespace {

// How long the host's start waits between two looks at the engine.
constexpr unsigned long kEnginePollMs = 25;

}  // namespace

TFRM_serverCreate::TFRM_serverCreate(QWidget* parent)
    : MenuDialog("FRM_serverCreate", "Create a new multiplayer session", QSize(340, 110), true, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  LBL_sessionName = new QLabel("Session name:", this);
  LBL_sessionName->setObjectName("LBL_sessionName");
  EDT_sessionName = new QLineEdit(this);
  EDT_sessionName->setObjectName("EDT_sessionName");
  row->addWidget(LBL_sessionName);
  row->addWidget(EDT_sessionName, 1);
  outer->addLayout(row);
  // Enter creates.
  outer->addLayout(buttonPair(this, BTN_create, "BTN_create", "&Ok", BTN_cancel, "BTN_cancel", "&Cancel"));
  connect(BTN_create, &QPushButton::clicked, this, &TFRM_serverCreate::BTN_createClick);
  connect(BTN_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFRM_serverCreate::prepare() {
  centreOnScreen();
  IniSession ini;
  if (!ini.opened()) return false;
  EDT_sessionName->setText(platform::fromCp1252(iniReadString("server", "session_name")));
  EDT_sessionName->setFocus();
  return true;
}

void TFRM_serverCreate::BTN_createClick() {
  // Neither trimmed nor required: an empty name makes a session with an empty name.
  const std::string name = platform::toCp1252(EDT_sessionName->text());
  std::string refusal;
  if (!str_checkChars(name, refusal)) {
    messageDlg(refusal, MsgKind::information, {MsgButton::ok}, this);
    return;
  }
  if (engineIsRunning()) {
    messageDlg(languageMessage(116), MsgKind::confirmation, {MsgButton::ok}, this);
    return;
  }
  {
    IniSession ini;
    if (!ini.opened()) {
      accept();
      return;
    }
    iniWriteString("server", "session_name", name);
  }
  hideWhileModal();
  FRM_multiplayerLobby->lobbyOpen(true, name, 1, "");
  accept();
}

void openServerCreate() {
  if (!FRM_serverCreate->prepare()) return;
  FRM_serverCreate->openModal();
}

void writeServerSettings(const lobby::LobbyState& s) {
  const IniSession ini;
  if (!ini.opened()) return;
  iniWriteInteger("server", "players_max", lobby::countOpenSlots(s));
  iniWriteString("server", "limit_time", s.timeLimit);
  iniWriteString("server", "limit_score", s.scoreLimit);
  int n = 0;
  int k = 0;
  for (const lobby::SlotRow& row : s.rows) {
    if (row.closed || !row.occupied) continue;
    ++n;
    iniWriteString("server", "playerReserved_name_" + std::to_string(n), row.playerName);
    if (!row.isBot) continue;
    ++k;
    // The engine knows a bot by its roster number and finds its name by the reserved name's number.
    iniWriteInteger("single", "bot_index_" + std::to_string(k), row.botIndex + 1);
    iniWriteInteger("single", "bot_id_" + std::to_string(k), n);
  }
  iniWriteInteger("server", "playerReserved_count", lobby::countPlayers(s));
  iniWriteInteger("single", "bot_count", k);
  iniWriteInteger("server", "map_cycleCurrent", s.mapIndex + 1);
  iniWriteInteger("server", "map_cycleCount", 1);
}

// ---- The host's side of the lobby window ----

bool TFRM_multiplayerLobby::hostBuildSlotRows() {
  for (QWidget* w : std::initializer_list<QWidget*>{CBO_map, CBO_botLevel, EDT_timeLimt, EDT_scoreLimit, BTN_createSession}) {
    w->setEnabled(true);
  }
  IniSession ini;
  if (!ini.opened()) return false;
  const int stored = iniReadInteger("server", "map_cycleCurrent");
  CBO_map->setCurrentIndex(stored >= 1 && stored <= lobby::kMapCount ? stored - 1 : 0);
  EDT_timeLimt->setText(platform::fromCp1252(iniReadString("server", "limit_time")));
  EDT_scoreLimit->setText(platform::fromCp1252(iniReadString("server", "limit_score")));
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
  const int map = CBO_map->currentIndex();
  const int botLevel = CBO_botLevel->currentIndex();
  const std::string time = platform::toCp1252(EDT_timeLimt->text());
  const std::string score = platform::toCp1252(EDT_scoreLimit->text());
  // Each change is one line; a list being refilled (no item chosen) is no change.
  std::vector<std::string> lines;
  const bool announce = editState([&](lobby::LobbyState& s) {
    if (map >= 0 && map != s.mapIndex) {
      s.mapIndex = map;
      lines.push_back(lobby::buildLine(lobby::cmd::mapChanged, std::to_string(map)));
    }
    if (botLevel >= 0 && botLevel != s.botLevelIndex) {
      s.botLevelIndex = botLevel;
      lines.push_back(lobby::buildLine(lobby::cmd::mapBotLevelChanged, std::to_string(botLevel)));
    }
    if (time != s.timeLimit) {
      s.timeLimit = time;
      lines.push_back(lobby::buildLine(lobby::cmd::mapLimitTime, time));
    }
    if (score != s.scoreLimit) {
      s.scoreLimit = score;
      lines.push_back(lobby::buildLine(lobby::cmd::mapLimitScore, score));
    }
    return s.isHost && s.ownId != -1;
  });
  if (!announce) return;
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
  int ready = 0;
  for (const lobby::SlotRow& row : s.rows) ready += !row.closed && row.occupied && row.ready;
  BTN_createSession->setEnabled(ready == lobby::countPlayers(s));
}

void TFRM_multiplayerLobby::startGame() {
  // Once: the button of a lobby that is already starting (or has ended) does nothing.
  const lobby::LobbyState before = state();
  if (!before.isHost || before.sessionState != lobby::SessionState::open || finishing_) return;
  hideWhileModal();
  writeServerSettings(state());
  editState([](lobby::LobbyState& st) {
    st.sessionState = lobby::SessionState::loading;
    return true;
  });
  const lobby::LobbyState s = state();
  // A start reported by an earlier engine that ended without its close notice must not count for this one.
  engineStarted = false;
  engineRun(hostParameters(s.mapIndex + 1, s.sessionName, netPorts().game), enginePath());
  toClients(lobby::buildLine(lobby::cmd::svLoading));
  bool started = false;
  bool running = true;
  // The engine's start notice reaches engineStarted through the window messages handled here.
  for (;;) {
    started = engineStarted;
    running = engineIsRunning();
    QThread::msleep(kEnginePollMs);
    QCoreApplication::processEvents();
    if (started || !running) break;
  }
  if (!running) {
    editState([](lobby::LobbyState& st) {
      st.sessionState = lobby::SessionState::aborted;
      return true;
    });
    toClients(lobby::buildLine(lobby::cmd::svLoadingAbort));
    showAgain();
  }
  if (started) {
    editState([](lobby::LobbyState& st) {
      st.sessionState = lobby::SessionState::running;
      return true;
    });
    toClients(lobby::buildLine(lobby::cmd::conenctToRunningGame));
  }
  editState([](lobby::LobbyState& st) {
    st.leavingQuietly = true;
    return true;
  });
  requestClose();
}
