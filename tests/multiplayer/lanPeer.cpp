// A scripted lobby peer for trying the transport between test hosts: each run is bounded in time.
//
//   lanPeer host PORT SESSION MAP SECONDS   serve a lobby and answer discovery for SECONDS at most;
//                                           prints "own <address>", "ready", then "effect <text>" lines
//   lanPeer join PORT NAME                  broadcast a session request, ask the host that answers for
//                                           entry, take a slot, open the lobby as a client and chat;
//                                           prints each step, exits 0 when all of them worked
//   lanPeer join PORT NAME SECONDS          as above, then stays in the lobby for SECONDS at most,
//                                           printing "effect <text>" for what the host does, until the
//                                           host's game runs (exit 0) or its start failed (exit 1)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>
#include <functional>
#include <string>

#include "effectText.h"
#include "peerSteps.h"
#include "menuVersion.h"
#include "multiplayer/lobbyDiscovery.h"
#include "multiplayer/lobbyOutbox.h"
#include "multiplayer/lobbyTransport.h"
#include "platform/programFolder.h"
#include "testSupport.h"

using namespace lobby;

namespace {

int host(int port, const std::string& session, const std::string& map, int seconds) {
  const std::string own = readOwnIp();
  say("own " + own);
  Guarded<LobbyState> lobby;
  lobby.set(hostAlone(own, session));
  EffectQueue effects;
  EffectPump pump(effects, [](const UiEffect& e) { say("effect " + effectText(e)); });
  const Endpoint ep{port, "", kConnectTimeoutMs};
  Outbox outbox;
  CommandServer server(lobbyLineHandler(lobby, effects, HostContext{menuVersion, [] { return false; }}, ep, outbox));
  std::string error;
  if (!server.start(ep, &error)) {
    say("server failed: " + error);
    return 1;
  }
  DiscoveryListener discovery([&](const std::string& address) {
    return sessionReplyFor(lobby.snapshot(), map, address);
  });
  if (!discovery.start(ep)) {
    say("discovery failed");
    return 1;
  }
  pump.start();
  say("ready");
  QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
  return 0;
}

int join(int port, const std::string& name, int stay) {
  const Endpoint ep{port, "", kConnectTimeoutMs};
  Guarded<JoinerState> joiner;
  EffectQueue effects;
  auto server = std::make_unique<CommandServer>(joinerLineHandler(joiner, effects));
  if (!server->start(ep)) return 1;

  QUdpSocket udp;
  std::optional<SessionReply> reply;
  for (int round = 0; round < 4 && !reply; ++round) {
    if (udp.writeDatagram(QByteArray(kSessionRequest.data(), kSessionRequest.size()),
                          QHostAddress(QHostAddress::Broadcast), static_cast<quint16>(port)) < 0) {
      say("broadcast failed: " + udp.errorString().toStdString());
      return 1;
    }
    waitFor([&] {
      while (!reply && udp.hasPendingDatagrams()) reply = parseSessionReply(udp.receiveDatagram(576).data().toStdString());
      return reply.has_value();
    }, 500);
  }
  if (!reply) {
    say("no reply");
    return 1;
  }
  say("reply " + reply->sessionName + "|" + reply->mapName + "|" + reply->playersMax + "|" + reply->playersCurrent +
      "|" + reply->hostAddress + "|" + reply->state);
  const std::string hostIp = reply->hostAddress;

  const int id = enterHostsLobby(ep, joiner, hostIp, name);
  if (id == 0) return 1;
  say("id " + std::to_string(id));

  // The session list's server gives way to the lobby's on the same port.
  server.reset();
  Guarded<LobbyState> lobby;
  lobby.set(joinedClient(id, hostIp, name));
  std::vector<std::string> seen;
  EffectPump pump(effects, [&](const UiEffect& e) { seen.push_back(effectText(e)); });
  Outbox outbox;
  CommandServer lobbyServer(lobbyLineHandler(lobby, effects, HostContext{menuVersion, {}}, ep, outbox));
  if (!lobbyServer.start(ep)) return 1;
  pump.start();
  sendToPeer(ep, hostIp, cmd::playerWantPlayInfo);
  const std::string own = "insert " + std::to_string(id - 1) + " " + name + " @";
  auto has = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) != seen.end(); };
  if (!waitFor([&] { return has("insert 0 hoster @") && has(own); }, 3000)) {
    say("no lobby");
    return 1;
  }
  say("lobby hoster " + name);
  sendToPeer(ep, hostIp, std::string(cmd::chatMessage) + " " + chatLine(name, "hello"));
  sendToPeer(ep, hostIp, std::string(cmd::playerReady) + " " + std::to_string(id));
  if (!waitFor([&] { return has("ready " + std::to_string(id - 1)); }, 3000)) {
    say("not ready");
    return 1;
  }
  say("ready " + std::to_string(id));
  if (stay <= 0) return 0;
  // Staying in the lobby: what the host does from now on (its chat, its start) is printed as it comes,
  // until the host's game runs or its start failed.
  size_t shown = seen.size();
  waitFor([&] {
    for (; shown < seen.size(); ++shown) say("effect " + seen[shown]);
    return has("start") || has("abort");
  }, stay * 1000);
  return has("start") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The test host's own program folder is the working directory; a failure is logged there.
  platform::setProgramFolder(QDir::currentPath().toStdString() + "/");
  const QStringList a = app.arguments();
  if (a.size() == 6 && a[1] == "host") {
    return host(a[2].toInt(), a[3].toStdString(), a[4].toStdString(), a[5].toInt());
  }
  if ((a.size() == 4 || a.size() == 5) && a[1] == "join") {
    return join(a[2].toInt(), a[3].toStdString(), a.size() == 5 ? a[4].toInt() : 0);
  }
  std::fprintf(stderr, "usage: lanPeer host PORT SESSION MAP SECONDS | lanPeer join PORT NAME [SECONDS]\n");
  return 2;
}
