#pragma once
#include <functional>
#include <memory>
#include <string>

#include "multiplayer/lobbyAddress.h"

// Serving the lobby's lines: the command server every peer runs on the lobby port.
//
// Anyone on the LAN can connect, so nothing a peer does can make us grow without bound: a line is
// capped (kMaxLineBytes), the connections served at once are capped, a connection is served only once
// it has sent something, one that then falls silent for a while is closed, one that keeps us waiting
// too long in all is closed however it trickles. A real sender writes its message at once after
// connecting, so when every place is taken, the connection that has kept us waiting longest since its
// last byte is the one that holds a place for nothing: it gives way to the newcomer.
namespace lobby {

inline constexpr int kIdleTimeoutMs = 5000;
// A sender's connect and its write each end after kConnectTimeoutMs, so a real message never keeps us
// waiting this long; a peer that trickles a byte now and then to dodge the idle time-out does.
inline constexpr int kMaxWaitMs = 10000;
inline constexpr int kMaxConnections = 64;

// Called on a connection thread for each line, with the sender's plain address: a connection's lines in
// their order, and a sender's connections one after the other in the order they came. It must not
// touch a widget or the settings file.
using LineHandler = std::function<void(const std::string& sender, const std::string& line)>;

struct ServerBounds {
  int maxConnections = kMaxConnections;
  int idleMs = kIdleTimeoutMs;
  // The time a connection may keep us waiting for its bytes in all (the time its lines take to be
  // handled is not counted).
  int maxWaitMs = kMaxWaitMs;
};

class CommandListener;

class CommandServer {
 public:
  explicit CommandServer(LineHandler handler, ServerBounds bounds = {});
  ~CommandServer();
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

  // Listens on the endpoint's port (and address); the connection threads accept, so the calling
  // thread needs no event loop and is never held up by a connection. False with the socket layer's
  // text in `error` when the port cannot be taken.
  bool start(const Endpoint& ep, std::string* error = nullptr);
  // Stops listening, ends every open connection and waits for their threads (a handler that is
  // sending may take up to its connect time-out).
  void stop();
  bool listening() const;
  // The port listened on (the system's choice when started on 0).
  int port() const;
  // Connections held now: taken in and not yet ended.
  int activeConnections() const;
  // Connections served to their end since the server was made.
  long connectionsServed() const;

 private:
  std::unique_ptr<CommandListener> listener_;
};

}  // namespace lobby
