#include "multiplayer/netPorts.h"

#include <atomic>

#include "multiplayer/lobbyProtocol.h"
#include "settings/iniParse.h"

namespace {

std::atomic<int> lobbyPort{lobby::kDefaultPort};
std::atomic<int> gamePort{lobby::kDefaultPort};

int readPort(const char* key) {
  const int v = iniReadInteger("net", key, 0);
  return v > 0 && v <= 65535 ? v : lobby::kDefaultPort;
}

}  // namespace

NetPorts netReadPorts() {
  // Without a settings file the defaults stand; nothing else depends on the write-back.
  const bool opened = iniOpen();
  NetPorts p{readPort("port_lobby"), readPort("port_game")};
  if (opened) {
    iniWriteInteger("net", "port_lobby", p.lobby);
    iniWriteInteger("net", "port_game", p.game);
    iniClose();
  }
  lobbyPort = p.lobby;
  gamePort = p.game;
  return p;
}

NetPorts netPorts() {
  return {lobbyPort.load(), gamePort.load()};
}
