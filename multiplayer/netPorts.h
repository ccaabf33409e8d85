#pragma once

// The lobby's and the game's ports from [net] port_lobby and [net] port_game. A missing key, 0, or a
// number no socket can use gives 2315; both values are then written back, so the keys exist
// afterwards. The lobby window and the session list read them each time they open, before any socket.
struct NetPorts {
  int lobby = 2315;
  int game = 2315;
};

NetPorts netReadPorts();
// The ports of the last netReadPorts, for any thread.
NetPorts netPorts();
