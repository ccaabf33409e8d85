#include "multiplayer/netPorts.h"

#include <atomic>

#include "multiplayer/lobbyProtocol.h"
#include "settings/iniParse.h"
#include "settings/settingKeys.h"

namespace {

std::atomic<int> lobbyPort{lobby::kDefaultPort};
std::atomic<int> gamePort{lobby::kDefaultPort};

int readPort(const settings::Key<int>& key) {
  const int v = settings::read(key);
  return v > 0 && v <= 65535 ? v : lobby::kDefaultPort;
}

}  // namespace

NetPorts netReadPorts() {
  // Without a settings file the defaults stand; nothing else depends on the write-back.
  const bool opened = iniOpen();
  namespace net = settings::keys::net;
  NetPorts p{readPort(net::portLobby), readPort(net::portGame)};
  if (opened) {
    settings::write(net::portLobby, p.lobby);
    settings::write(net::portGame, p.game);
    iniClose();
  }
  lobbyPort = p.lobby;
  gamePort = p.game;
  return p;
}

NetPorts netPorts() {
  return {lobbyPort.load(), gamePort.load()};
}
