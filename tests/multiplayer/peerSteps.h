#pragma once
#include <cstdio>
#include <string>

#include "menuVersion.h"
#include "multiplayer/lobbyHandlers.h"
#include "multiplayer/lobbyTransport.h"
#include "testSupport.h"

// What the LAN tests and the test peers between test hosts share: the host's lobby as it opens, the
// peers' one way of reporting, and a joiner's steps into a host's lobby, taken as the session list
// takes them.
namespace lobby {

// One line of the peer's report, flushed at once: the test script reads it while the peer runs.
inline void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Asks the host whether we may enter, then enters with a fixed colour, craft and avatar; the
// joiner's entry server must be listening. The id the host gave us, or 0 with the reason said.
inline int enterHostsLobby(const Endpoint& ep, Guarded<JoinerState>& joiner, const std::string& hostIp,
                           const std::string& name) {
  joiner.with([&](JoinerState& s) { askHost(s, hostIp); });
  sendToHost(ep, hostIp, std::string(cmd::playerCanEnter) + " " + name + "," + menuVersion);
  if (!waitFor([&] { return joiner.snapshot().answered; }, 3000) || !joiner.snapshot().accepted) {
    say("not accepted");
    return 0;
  }
  say("accepted " + joiner.snapshot().acceptedSession + " by " + joiner.snapshot().acceptingHost);
  sendToHost(ep, hostIp, std::string(cmd::playerEnter) + " " + name + ",200,100,50,1,2");
  if (!waitFor([&] { return joiner.snapshot().assignedId > 0; }, 3000)) {
    say("no id");
    return 0;
  }
  return joiner.snapshot().assignedId;
}

// The host's lobby as it opens: the host alone in its first row, the session open.
inline LobbyState hostAlone(const std::string& ownIp, const std::string& sessionName) {
  LobbyState s;
  s.isHost = true;
  s.ownId = 1;
  s.ownIp = s.hostIp = ownIp;
  s.sessionName = sessionName;
  s.ownName = "hoster";
  s.sessionState = SessionState::open;
  setPlayer(s.rows[0], TInsertFormat{0, "hoster", 1, 2, 10, 20, 30, ownIp});
  return s;
}

// The lobby of a client the host has just given its id.
inline LobbyState joinedClient(int id, const std::string& hostIp, const std::string& name) {
  LobbyState client;
  client.ownId = id;
  client.ownIp = readOwnIp();
  client.hostIp = hostIp;
  client.ownName = name;
  return client;
}

}  // namespace lobby
