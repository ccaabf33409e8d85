#pragma once
// The lobby's lines on real sockets. Every peer runs a command server on the lobby port; a message is
// a new connection from the sender to the receiver's lobby port that carries one line (or a block) and
// is closed again, and nothing ever comes back on it. The command server serves each connection on a
// thread of its own (one that has served a connection waits a while to serve the next, as starting a
// thread costs more than a message) that only cuts lines and calls a handler; the handler runs the pure
// message code under the lobby's lock and hands what the window must do to the UI thread through one
// ordered queue.
//
// Anyone on the LAN can connect, so nothing a peer does can make us grow without bound: a line is
// capped (kMaxLineBytes), the connections served at once are capped, a connection is served only once
// it has sent something, one that then falls silent for a while is closed, one that keeps us waiting
// too long in all is closed however it trickles, and a connect attempt gives up after a few seconds.
//
// Each part has a unit of its own:
//   lobbyAddress     how peers are told apart, and where our sockets live
//   lobbyLogBudget   how often what peers cause is logged
//   lobbySend        sending lines, one short connection each
//   lobbyServer      the command server, on the connection threads of lobbyThreadPool
//   lobbyShared      one lobby's state and effects, shared by those threads and the window
#include "multiplayer/lobbyAddress.h"
#include "multiplayer/lobbyLogBudget.h"
#include "multiplayer/lobbySend.h"
#include "multiplayer/lobbyServer.h"
#include "multiplayer/lobbyShared.h"
