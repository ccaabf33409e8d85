#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "kit/menuDialog.h"
#include "multiplayer/lobbyHandlers.h"
#include "multiplayer/lobbyOutbox.h"
#include "multiplayer/lobbyTransport.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TPlayerEntry;

namespace lobby {
class DiscoveryListener;
}

// The lobby where the players of a session meet: slot rows, game settings, chat, Ready and FIGHT. One
// window serves both roles. The host's copy owns the session: its discovery listener answers the
// joiners, its command server admits them and its slot menus place bots and empty slots. A client's
// copy mirrors its host.
//
// What the window shows is a copy: the truth is one LobbyState under one lock, which the command
// server's connection threads read and change through the message handlers. They never touch a widget;
// what the window must do for their lines waits in one ordered effect queue that the 15 ms timer
// applies. The window's own changes (its own slot, the Ready mark, the slot menus, the settings fields)
// go into the same state under the same lock before anything is shown or sent.
//
// The shared parts are in multiplayer_lobby.cpp; what only the host does (its own slot, the
// announcements, FIGHT and the engine start) is in multiplayer_lobbyHost.cpp, and what the host decides
// there is in lobbyHostRules, beside the handlers.
class TFRM_multiplayerLobby : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_multiplayerLobby(QWidget* parent = nullptr);
  ~TFRM_multiplayerLobby() override;

  QGroupBox* GRB_players;
  QGroupBox* GRP_general;
  QComboBox* CBO_map;
  QComboBox* CBO_botLevel;
  QLineEdit* EDT_timeLimt;
  QLineEdit* EDT_scoreLimit;
  QGroupBox* GRP_chat;
  QPlainTextEdit* MMO_chat;
  QLineEdit* EDT_chatmessage;
  QPushButton* BTN_sendChatMessage;
  QPushButton* BTN_ready;
  QPushButton* BTN_createSession;
  QPushButton* BTN_exit;
  QTimer* TME_main;
  std::array<TPlayerEntry*, lobby::kSlotCount> rows{};
  // The chat keeps this many recent lines: every peer can add to it.
  static constexpr int kChatLines = 500;

  // Prepares the lobby (prepareLobby) and, when that succeeds, shows it modally; returns once the
  // window has closed.
  void lobbyOpen(bool isHost, const std::string& sessionName, int id, const std::string& hostIp);
  // Everything lobbyOpen does before the modal run, the timer started. False when the lobby does not
  // open: its servers could not start, or the settings file could not be opened while it was set up.
  bool prepareLobby(bool isHost, const std::string& sessionName, int id, const std::string& hostIp);

  bool buildSlotRows();
  void readOwnIp();
  bool startServers();
  void stopServers();
  // The client's side of the lobby opening: the [client] keys, then the request for the whole lobby.
  bool joinAsClient(const std::string& hostIp);
  // False, and nothing shown or sent, when the text is blanks only.
  bool sendChat(const std::string& name, const std::string& text);
  void addChatLine(const std::string& line);

  void BTN_readyClick();
  void BTN_sendChatMessageClick();
  void EDT_chatmessageEnter();
  // The lobby timer: the handlers' effects in their order, then the FIGHT button.
  void TME_mainTimer();
  void applyEffect(const lobby::UiEffect& effect);
  // Esc, BTN_exit or the window's close button: asks first unless a reason to close is already set.
  void requestClose();

  // ---- The host's part (multiplayer_lobbyHost.cpp) ----
  bool hostBuildSlotRows();
  bool fillOwnSlot();
  void announceSlot(int slotNumber);
  void announceSlotOpen(int slotNumber);
  void announceSlotClosed(int slotNumber);
  void kickSlot(int slotNumber, const std::string& address);
  void updateFightButton();
  void startGame();
  // The settings fields' change handlers: the state follows every change; the clients hear of it
  // once the lobby is set up.
  void settingChanged();

  // The lobby as the connection threads see it now.
  lobby::LobbyState state() const { return lobby_.snapshot(); }
  // Runs `edit` on the lobby under its lock; returns what `edit` returned.
  bool editState(const std::function<bool(lobby::LobbyState&)>& edit) { return lobby_.with(edit); }
  // Where our sockets listen and send from: the lobby port and, for tests that give each front end a
  // loopback address of its own, that address (empty: every address).
  lobby::Endpoint endpoint() const;
  std::string socketAddress;
  int connectTimeoutMs = lobby::kConnectTimeoutMs;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The window's own lines, through the outbox: the window never waits for a peer.
  void toClients(std::string line);
  void toPeer(const std::string& address, std::string line);
  void finishLobby();
  void showWaiting();
  // The game start or its abort ends the lobby: no question, no leave notice.
  void leaveQuietly();
  // The box for a row's missing picture. A peer decides how often a row is filled, so one box stands
  // for every such row that came while it was up, and for the rest of the lines drained with it.
  void pictureMissing(const std::string& text);

  mutable lobby::Guarded<lobby::LobbyState> lobby_;
  lobby::EffectQueue effects_;
  // Outlives the servers whose handlers post to it, and every lobby: lines of a lobby that has closed
  // (its close notice among them) still leave, in order, while the next one opens.
  lobby::Outbox outbox_;
  std::unique_ptr<lobby::CommandServer> server_;
  std::unique_ptr<lobby::DiscoveryListener> discovery_;
  bool finishing_ = false;
  bool pictureBoxUp_ = false;
  bool pictureBoxShown_ = false;  // in the drain under way
};
extern TFRM_multiplayerLobby* FRM_multiplayerLobby;
