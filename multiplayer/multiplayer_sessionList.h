#pragma once
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/menuDialog.h"
#include "multiplayer/icmpEcho.h"
#include "multiplayer/lobbyTransport.h"
#include "multiplayer/sessionJoin.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Finds the sessions on the local network and joins one, listed or by its address. While the window
// is open its command server listens on the lobby port for the host's answers; once a host has given
// us a player id the window steps aside for the lobby and closes when the lobby has ended.
class TFRM_multiplayer_sessionList : public MenuDialog {
  Q_OBJECT
 public:
  explicit TFRM_multiplayer_sessionList(QWidget* parent = nullptr);
  ~TFRM_multiplayer_sessionList() override;

  // Everything openSessionList does before running the window.
  void prepare();
  bool startListening();
  bool refreshSessions();
  bool requestSessions();
  void collectReplies();
  void pingRows();
  void joinSelected();
  void BTN_ipClick();
  void TME_mainTimer();

  QGroupBox* GRB_list;
  QTreeWidget* LSV_sessions;
  QLabel* LBL_noSessions;  // why the list stayed empty
  QLabel* LBL_awaitingGameState;
  QPushButton* BTN_refresh;
  QPushButton* BTN_join;
  QPushButton* BTN_ip;
  QPushButton* BTN_cancle;
  QTimer TME_main;

  lobby::Guarded<lobby::JoinerState> joiner;
  lobby::EffectQueue effects;
  bool networkTrouble = false;
  int dotCounter = 0;

  // Where the sockets live. Tests give the window a loopback address of its own and send the request
  // to loopback hosts instead of broadcasting; the program leaves both empty: every address, and the
  // broadcast destinations of the machine's interfaces.
  struct Network {
    std::string localAddress;
    std::optional<std::vector<std::string>> destinations;
  };
  void setNetwork(Network network) { network_ = std::move(network); }
  // What makes the discovery socket for the lobby port (tests: a scripted one).
  using ChannelFactory = std::function<std::unique_ptr<lobby::DiscoveryChannel>(int port)>;
  void setChannelFactory(ChannelFactory factory) { channelFactory_ = std::move(factory); }
  // What pings the listed hosts, all at once (tests: a scripted one); lobby::pingHosts until replaced.
  using Pinger = std::function<void(const std::vector<std::string>& addresses,
                                    const std::function<void(const lobby::EchoReply&)>& onReply,
                                    const std::function<void()>& afterEach)>;
  void setPinger(Pinger pinger) { pinger_ = std::move(pinger); }

  void done(int result) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  lobby::Endpoint endpoint() const;
  void stopNetwork();
  void setControlsEnabled(bool enabled);
  void showWhyEmpty();
  void applyEffect(const lobby::UiEffect& effect);
  void joinAccepted();
  std::string selectedName() const;

  Network network_;
  ChannelFactory channelFactory_;
  Pinger pinger_;
  std::unique_ptr<lobby::CommandServer> server_;
  std::unique_ptr<lobby::DiscoveryChannel> channel_;
  lobby::SessionTable table_;
  std::vector<QTreeWidgetItem*> items_;  // the list's item of each row of table_
  bool collecting_ = false;
  bool ticking_ = false;
  bool refreshQueued_ = false;
};
extern TFRM_multiplayer_sessionList* FRM_multiplayer_sessionList;

void openSessionList();

// The hand-over to the lobby: opens the lobby window as a client of the host at hostAddress with the
// player id it gave us and the session's name, and returns when the lobby has ended. The program's
// start-up installs it; until then a join ends in the session list.
using ClientLobbyOpener = std::function<void(const std::string& sessionName, int id, const std::string& hostAddress)>;
void setClientLobbyOpener(ClientLobbyOpener opener);
