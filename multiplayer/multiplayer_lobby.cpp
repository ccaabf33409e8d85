#include "multiplayer_lobby.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <variant>

#include "engine/exec.h"
#include "kit/languageTexts.h"
#include "kit/messages.h"
#include "menuVersion.h"
#include "multiplayer/lobbyDiscovery.h"
#include "multiplayer/multiplayer_lobbyPlayer.h"
#include "multiplayer/netPorts.h"
#include "multiplayer/waitForServer.h"
#include "platform/cp1252.h"
#include "settings/errorMessages.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "settings/playerProfile.h"

TFRM_multiplayerLobby* FRM_multiplayerLobby = nullptr;

using platform::MsgButton;
using platform::MsgKind;

namespace {

QLabel* label(QWidget* parent, const char* name, const char* caption, QRect where) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  l->setGeometry(where);
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint, QRect where) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  if (hint) b->setToolTip(hint);
  b->setGeometry(where);
  // Enter belongs to the chat edit: no button of the lobby is pressed by it.
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

// A numeric field that may also be empty: the lobby shows no limit until the host's settings or the
// host's message fill it, and its text is what travels and what the engine is given.
QLineEdit* limitEdit(QWidget* parent, const char* name, const char* hint, int maximum, QRect where) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setToolTip(hint);
  e->setValidator(new QIntValidator(0, maximum, e));
  e->setGeometry(where);
  return e;
}

// A visitor made of one lambda per alternative.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool blank(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

TFRM_multiplayerLobby::TFRM_multiplayerLobby(QWidget* parent)
    : MenuDialog("FRM_multiplayerLobby", "Lobby", QSize(720, 444), true, parent) {
  setFixedSize(720, 444);
  GRB_players = new QGroupBox("Players", this);
  GRB_players->setObjectName("GRB_players");
  GRB_players->setGeometry(8, 8, TPlayerEntry::kWidth + 4, 15 + lobby::kSlotCount * TPlayerEntry::kHeight + 6);

  GRP_general = new QGroupBox("Game settings", this);
  GRP_general->setObjectName("GRP_general");
  GRP_general->setGeometry(328, 8, 384, 118);
  label(GRP_general, "LBL_map", "Map:", {10, 24, 100, 22});
  CBO_map = new QComboBox(GRP_general);
  CBO_map->setObjectName("CBO_map");
  CBO_map->setToolTip(" Select a map for maximum fun");
  CBO_map->setGeometry(116, 22, 258, 24);
  label(GRP_general, "LBL_botLevel", "Bot Difficulty:", {10, 52, 100, 22});
  CBO_botLevel = new QComboBox(GRP_general);
  CBO_botLevel->setObjectName("CBO_botLevel");
  CBO_botLevel->setToolTip("Choose your opponents difficulty");
  CBO_botLevel->setGeometry(116, 50, 258, 24);
  label(GRP_general, "LBL_timeLimt", "Time:", {10, 82, 100, 22});
  EDT_timeLimt = limitEdit(GRP_general, "EDT_timeLimt", "How long do you want to play", 99, {116, 80, 60, 24});
  label(GRP_general, "LBL_scoreLimit", "Score:", {196, 82, 60, 22});
  EDT_scoreLimit =
      limitEdit(GRP_general, "EDT_scoreLimit", "When you reach that score you WIN", 999999, {262, 80, 112, 24});

  GRP_chat = new QGroupBox("Chat", this);
  GRP_chat->setObjectName("GRP_chat");
  GRP_chat->setGeometry(328, 132, 384, 262);
  MMO_chat = new QPlainTextEdit(GRP_chat);
  MMO_chat->setObjectName("MMO_chat");
  MMO_chat->setReadOnly(true);
  MMO_chat->setEnabled(false);
  MMO_chat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The oldest lines go: a chat of every line ever sent would grow as long as any peer likes.
  MMO_chat->setMaximumBlockCount(kChatLines);
  MMO_chat->setGeometry(8, 22, 368, 196);
  EDT_chatmessage = new QLineEdit(GRP_chat);
  EDT_chatmessage->setObjectName("EDT_chatmessage");
  EDT_chatmessage->setGeometry(8, 226, 288, 26);
  BTN_sendChatMessage = button(GRP_chat, "BTN_sendChatMessage", "&Send", "Send them a message", {302, 226, 74, 26});

  BTN_ready = button(this, "BTN_ready", "&Ready", "Get ready to blow them away", {8, 404, 110, 30});
  BTN_createSession = button(this, "BTN_createSession", "&FIGHT", nullptr, {488, 404, 110, 30});
  BTN_exit = button(this, "BTN_exit", "&Cancel", nullptr, {602, 404, 110, 30});

  // The rows live as long as the window: each lobby only resets them.
  PlayerEntryHooks hooks;
  hooks.editState = [this](const std::function<bool(lobby::LobbyState&)>& edit) { return editState(edit); };
  hooks.updateFightButton = [this] { updateFightButton(); };
  hooks.announceSlot = [this](int n) { announceSlot(n); };
  hooks.announceSlotOpen = [this](int n) { announceSlotOpen(n); };
  hooks.announceSlotClosed = [this](int n) { announceSlotClosed(n); };
  hooks.kickSlot = [this](int n, const std::string& address) { kickSlot(n, address); };
  hooks.pictureMissing = [this](const std::string& text) { pictureMissing(text); };
  for (int i = 0; i < lobby::kSlotCount; ++i) {
    auto* row = new TPlayerEntry(GRB_players, hooks);
    row->setObjectName(QString("TPlayerEntry_%1").arg(i));
    row->move(-1, i * TPlayerEntry::kHeight + 15);
    row->setSlotNumber(i + 1);
    row->show();
    rows[static_cast<size_t>(i)] = row;
  }

  TME_main = new QTimer(this);
  TME_main->setObjectName("TME_main");
  TME_main->setInterval(lobby::kUiTickMs);

  connect(TME_main, &QTimer::timeout, this, &TFRM_multiplayerLobby::TME_mainTimer);
  connect(BTN_sendChatMessage, &QPushButton::clicked, this, &TFRM_multiplayerLobby::BTN_sendChatMessageClick);
  connect(EDT_chatmessage, &QLineEdit::returnPressed, this, &TFRM_multiplayerLobby::EDT_chatmessageEnter);
  connect(BTN_ready, &QPushButton::clicked, this, &TFRM_multiplayerLobby::BTN_readyClick);
  connect(BTN_createSession, &QPushButton::clicked, this, &TFRM_multiplayerLobby::startGame);
  connect(BTN_exit, &QPushButton::clicked, this, &TFRM_multiplayerLobby::requestClose);
  connect(CBO_map, &QComboBox::currentIndexChanged, this, &TFRM_multiplayerLobby::settingChanged);
  connect(CBO_botLevel, &QComboBox::currentIndexChanged, this, &TFRM_multiplayerLobby::settingChanged);
  connect(EDT_timeLimt, &QLineEdit::textChanged, this, &TFRM_multiplayerLobby::settingChanged);
  connect(EDT_scoreLimit, &QLineEdit::textChanged, this, &TFRM_multiplayerLobby::settingChanged);
}

TFRM_multiplayerLobby::~TFRM_multiplayerLobby() {
  // The connection threads use this window's state and queue: they end first.
  stopServers();
}

lobby::Endpoint TFRM_multiplayerLobby::endpoint() const {
  return lobby::Endpoint{netPorts().lobby, socketAddress, connectTimeoutMs};
}

void TFRM_multiplayerLobby::lobbyOpen(bool isHost, const std::string& sessionName, int id, const std::string& hostIp) {
  if (!prepareLobby(isHost, sessionName, id, hostIp)) return;
  openModal();
}

bool TFRM_multiplayerLobby::prepareLobby(bool isHost, const std::string& sessionName, int id,
                                         const std::string& hostIp) {
  netReadPorts();
  lobby::LobbyState fresh;
  fresh.isHost = isHost;
  fresh.sessionName = sessionName;
  fresh.ownId = -1;
  // A client takes nothing but its host's lines, and the host may speak (a chat, another joiner) as
  // soon as our server listens: the address must be known before.
  if (!isHost) fresh.hostIp = hostIp;
  lobby_.set(std::move(fresh));
  // Nothing of an earlier lobby may reach this one.
  effects_.takeAll();
  finishing_ = false;
  centreOnScreen();
  if (!buildSlotRows()) return false;
  readOwnIp();
  if (!startServers()) return false;
  lobby_.with([&](lobby::LobbyState& s) { s.ownId = id; });
  if (isHost ? !fillOwnSlot() : !joinAsClient(hostIp)) {
    stopServers();
    return false;
  }
  BTN_createSession->setEnabled(false);
  TME_main->start();
  return true;
}

bool TFRM_multiplayerLobby::buildSlotRows() {
  const bool host = state().isHost;
  for (TPlayerEntry* row : rows) {
    row->viewMode = host ? 1 : 2;
    row->resetRow();
  }
  BTN_ready->setEnabled(true);
  BTN_createSession->setEnabled(false);
  MMO_chat->clear();
  EDT_chatmessage->clear();
  EDT_timeLimt->clear();
  EDT_scoreLimit->clear();
  CBO_map->clear();
  CBO_botLevel->clear();
  for (int i = 0; i < lobby::kMapCount; ++i) CBO_map->addItem(platform::fromCp1252(res_levelNames[static_cast<size_t>(i)]));
  for (int i = 0; i < lobby::kBotLevelCount; ++i) {
    CBO_botLevel->addItem(platform::fromCp1252(res_difficultStage[static_cast<size_t>(i)]));
  }
  CBO_map->setCurrentIndex(0);
  CBO_botLevel->setCurrentIndex(0);
  if (host) return hostBuildSlotRows();
  for (QWidget* w : std::initializer_list<QWidget*>{CBO_map, CBO_botLevel, EDT_timeLimt, EDT_scoreLimit, BTN_createSession}) {
    w->setEnabled(false);
  }
  return true;
}

void TFRM_multiplayerLobby::readOwnIp() {
  const std::string own = lobby::readOwnIp();
  lobby_.with([&](lobby::LobbyState& s) {
    s.ownIp = own;
    if (s.isHost) s.hostIp = own;
  });
}

bool TFRM_multiplayerLobby::startServers() {
  stopServers();
  const lobby::Endpoint ep = endpoint();
  const bool host = state().isHost;
  if (host) {
    lobby_.with([](lobby::LobbyState& s) {
      if (blank(s.ownIp)) s.ownIp = s.hostIp = "127.0.0.1";
      s.ownId = 1;
      s.sessionState = lobby::SessionState::open;
    });
    discovery_ = std::make_unique<lobby::DiscoveryListener>([this](const std::string& hostAddress) {
      return lobby::sessionReplyFor(state(), platform::toCp1252(CBO_map->currentText()), hostAddress);
    });
    if (!discovery_->start(ep)) {
      discovery_.reset();
      return false;
    }
  }
  const lobby::HostContext context{menuVersion, [] { return engineIsRunning(); }};
  server_ = std::make_unique<lobby::CommandServer>(lobby::lobbyLineHandler(lobby_, effects_, context, ep, outbox_));
  std::string error;
  if (!server_->start(ep, &error)) {
    settings::errorLog(settings::err::startLobbyServer149, error);
    stopServers();
    return false;
  }
  return true;
}

void TFRM_multiplayerLobby::stopServers() {
  // Our client side has no connection of its own to drop: every message was a connection that is
  // closed again once written.
  if (server_) server_->stop();
  server_.reset();
  if (discovery_) discovery_->stop();
  discovery_.reset();
}

bool TFRM_multiplayerLobby::joinAsClient(const std::string& hostIp) {
  IniSession ini;
  if (!ini.opened()) return false;
  const std::string name = settings::readPlayerProfile().name;
  const lobby::LobbyState s = state();
  settings::write(settings::keys::client::lastIp, hostIp);
  settings::write(settings::keys::client::sessionName, s.sessionName);
  settings::write(settings::keys::client::id, s.ownId);
  lobby_.with([&](lobby::LobbyState& st) {
    st.hostIp = hostIp;
    st.ownName = name;
  });
  ini.end();
  toPeer(hostIp, lobby::buildLine(lobby::cmd::playerWantPlayInfo));
  return true;
}

bool TFRM_multiplayerLobby::sendChat(const std::string& name, const std::string& text) {
  if (blank(text)) return false;
  const std::string line = lobby::chatLine(name, text);
  addChatLine(line);
  const lobby::LobbyState s = state();
  const std::string message = lobby::buildLine(lobby::cmd::chatMessage, line);
  if (s.isHost) {
    toClients(message);
  } else {
    toPeer(s.hostIp, message);
  }
  return true;
}

void TFRM_multiplayerLobby::addChatLine(const std::string& line) {
  MMO_chat->appendPlainText(platform::fromCp1252(line));
}

void TFRM_multiplayerLobby::BTN_readyClick() {
  const int id = state().ownId;
  if (!lobby::validSlot(id - 1)) return;
  const size_t own = static_cast<size_t>(id - 1);
  // The state first: a full state transfer from now on carries the mark.
  lobby_.with([&](lobby::LobbyState& s) { s.rows[own].ready = true; });
  rows[own]->setReady(true);
  rows[own]->refreshRow();
  const std::string line = lobby::buildLine(lobby::cmd::playerReady, std::to_string(id));
  const lobby::LobbyState s = state();
  if (s.isHost) {
    toClients(line);
  } else {
    toPeer(s.hostIp, line);
  }
  BTN_ready->setEnabled(false);
}

void TFRM_multiplayerLobby::BTN_sendChatMessageClick() {
  if (!sendChat(state().ownName, platform::toCp1252(EDT_chatmessage->text()))) return;
  EDT_chatmessage->clear();
  EDT_chatmessage->setFocus();
}

void TFRM_multiplayerLobby::EDT_chatmessageEnter() {
  if (sendChat(state().ownName, platform::toCp1252(EDT_chatmessage->text()))) EDT_chatmessage->clear();
}

void TFRM_multiplayerLobby::TME_mainTimer() {
  pictureBoxShown_ = false;
  effects_.drain([this](const lobby::UiEffect& e) { applyEffect(e); });
  pictureBoxShown_ = false;
  if (!finishing_ && state().isHost) updateFightButton();
}

void TFRM_multiplayerLobby::applyEffect(const lobby::UiEffect& effect) {
  // A lobby that has closed takes nothing more from its last lines.
  if (finishing_) return;
  namespace ui = lobby::ui;
  auto row = [this](int slot) -> TPlayerEntry* {
    return lobby::validSlot(slot) ? rows[static_cast<size_t>(slot)] : nullptr;
  };
  // One case for each kind of effect: a kind added to the variant without its case here does not compile.
  std::visit(Overloaded{
                 [&](const ui::InsertSlot& e) {
                   if (TPlayerEntry* r = row(e.record.slotIndex)) {
                     r->setPlayer(e.record);
                     r->refreshRow();
                   }
                 },
                 [&](const ui::AddChatLine& e) { addChatLine(e.line); },
                 [&](const ui::ShowSlotOpen& e) {
                   if (TPlayerEntry* r = row(e.slot)) {
                     r->showSlotOpen();
                     r->refreshRow();
                   }
                 },
                 [&](const ui::ShowSlotClosed& e) {
                   if (TPlayerEntry* r = row(e.slot)) {
                     r->closeSlot();
                     r->refreshRow();
                   }
                 },
                 [&](const ui::SetReady& e) {
                   if (TPlayerEntry* r = row(e.slot)) {
                     r->setReady(true);
                     r->refreshRow();
                   }
                 },
                 [&](const ui::RefreshRow& e) {
                   if (TPlayerEntry* r = row(e.slot)) r->refreshRow();
                 },
                 [&](const ui::SelectMap& e) { CBO_map->setCurrentIndex(e.index); },
                 [&](const ui::SelectBotLevel& e) { CBO_botLevel->setCurrentIndex(e.index); },
                 [&](const ui::SetTimeLimit& e) { EDT_timeLimt->setText(platform::fromCp1252(e.text)); },
                 [&](const ui::SetScoreLimit& e) { EDT_scoreLimit->setText(platform::fromCp1252(e.text)); },
                 // The handler has set the reason already, so no question is asked.
                 [&](const ui::CloseLobby&) { requestClose(); },
                 [&](const ui::ShowWaiting&) { showWaiting(); },
                 [&](const ui::AbortWaiting&) {
                   abortWait();
                   leaveQuietly();
                 },
                 [&](const ui::StartClientGame&) {
                   // The level is the host's last word on the map, which the handler kept in the state.
                   startClientGame(state().mapIndex);
                   leaveQuietly();
                 },
                 [&](const ui::ShowMessage& e) {
                   messageDlg(languageMessage(e.message), MsgKind::information, {MsgButton::ok}, this);
                 },
             },
             effect);
}

void TFRM_multiplayerLobby::pictureMissing(const std::string& text) {
  if (pictureBoxUp_ || pictureBoxShown_) return;
  pictureBoxUp_ = true;
  plainMessage(text, MsgKind::information, this);
  pictureBoxUp_ = false;
  pictureBoxShown_ = true;
}

void TFRM_multiplayerLobby::showWaiting() {
  // The lobby steps aside and keeps running: the waiting window returns at once, and this timer carries
  // the start on until the host's next word closes both.
  hideWhileModal();
  showWait();
}

void TFRM_multiplayerLobby::leaveQuietly() {
  lobby_.with([](lobby::LobbyState& s) { s.leavingQuietly = true; });
  requestClose();
}

void TFRM_multiplayerLobby::requestClose() {
  if (finishing_) return;
  const lobby::LobbyState s = state();
  if (!s.closedByHost && !s.kickedByHost && !s.leavingQuietly) {
    const MsgButton answer =
        messageDlg(languageMessage(130), MsgKind::confirmation, {MsgButton::yes, MsgButton::no}, this);
    // The host may have ended the lobby while the question was open.
    if (answer != MsgButton::yes || finishing_) return;
  }
  finishLobby();
}

void TFRM_multiplayerLobby::finishLobby() {
  finishing_ = true;
  TME_main->stop();
  const lobby::LobbyState s = state();
  if (s.leavingQuietly) {
    stopServers();
  } else if (s.closedByHost || s.kickedByHost) {
    stopServers();
    messageDlg(languageMessage(s.closedByHost ? 124 : 125), MsgKind::information, {MsgButton::ok}, this);
  } else {
    if (s.isHost) {
      lobby_.with([](lobby::LobbyState& st) { st.sessionState = lobby::SessionState::closed; });
      toClients(lobby::buildLine(lobby::cmd::sessionClosed));
    } else if (!s.hostIp.empty()) {
      toPeer(s.hostIp, lobby::buildLine(lobby::cmd::playerLeft, std::to_string(s.ownId - 1)));
    }
    stopServers();
  }
  done(QDialog::Accepted);
}

void TFRM_multiplayerLobby::reject() {
  requestClose();
}

void TFRM_multiplayerLobby::closeEvent(QCloseEvent* event) {
  // The window's own close (done) is let through; a close from outside is a close request, answered
  // after the window system's close has returned.
  event->ignore();
  if (!finishing_) QTimer::singleShot(0, this, &TFRM_multiplayerLobby::requestClose);
}

void TFRM_multiplayerLobby::toClients(std::string line) {
  const lobby::Endpoint ep = endpoint();
  // Posted under the lobby's lock, as the handlers post theirs: a peer gets the window's lines and the
  // handlers' answers in the order the lobby went through them.
  lobby_.with([&](lobby::LobbyState& s) { outbox_.post(ep, lobby::toClients(s, std::move(line))); });
}

void TFRM_multiplayerLobby::toPeer(const std::string& address, std::string line) {
  if (address.empty()) return;
  const lobby::Endpoint ep = endpoint();
  lobby_.with([&](lobby::LobbyState&) {
    outbox_.post(ep, lobby::Outgoing{lobby::Delivery::sendToPeer, {address}, {std::move(line)}});
  });
}
