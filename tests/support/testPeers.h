#pragma once
#include <QThread>
#include <QTcpSocket>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <utility>
#include <vector>

#include "menuVersion.h"
#include "multiplayer/lobbyDiscovery.h"
#include "multiplayer/lobbyOutbox.h"
#include "multiplayer/lobbyTransport.h"

// The front ends the lobby's socket tests talk with, each on a loopback address of its own, as each
// machine has one on a LAN.
namespace lobby {

// A handler that records its lines with their senders ("127.0.0.2 vx_line"), from any thread.
struct Recorder {
  LineHandler handler();
  std::vector<std::string> seen();
  void clear();

  std::mutex mutex;
  std::vector<std::string> lines;
};

// A front end of our own code at its address: its lobby (or joiner) state, the effects its handlers
// queue, drained on this thread by the 15 ms pump and kept as text in `seen`, its outbox and its
// command server; as a host also its discovery listener.
struct LobbyPeer {
  explicit LobbyPeer(std::string address, int port = 0);
  ~LobbyPeer();
  LobbyPeer(const LobbyPeer&) = delete;
  LobbyPeer& operator=(const LobbyPeer&) = delete;

  // A lobby in the given state, whose entry check compares with `version`.
  bool serveLobby(LobbyState state, const std::string& version = menuVersion);
  // A joiner waiting for its host's answers.
  bool serveJoiner();
  bool serve(LineHandler handler);
  // Answers discovery requests on the lobby port, as a host of `mapName`.
  bool answerDiscovery(const std::string& mapName);
  // Every one of the effects has been seen.
  bool has(const std::vector<std::string>& wanted) const;

  Endpoint ep;
  Guarded<LobbyState> lobby;
  Guarded<JoinerState> joiner;
  EffectQueue effects;
  std::vector<std::string> seen;
  EffectPump pump;
  Outbox outbox;
  std::unique_ptr<CommandServer> server;
  std::unique_ptr<DiscoveryListener> discovery;
  std::string error;  // why the server did not start
};

// A front end that records every line it is sent, with its sender, and answers as the test says (on
// the connection thread that handles the line); it sends from its own address. It talks with one
// other front end, `other`: what it sends goes there, and what it got is what came from there.
class ScriptedPeer {
 public:
  using Answer = std::function<void(const std::string& sender, const std::string& line)>;
  ScriptedPeer(const char* address, int port, const char* other = "127.0.0.1");

  bool serve(Answer answer = {});
  void send(const std::string& line);
  // What arrived, with the senders.
  std::vector<std::string> seen() { return rec_.seen(); }
  // What arrived, without the senders.
  std::vector<std::string> lines();
  bool got(const std::string& line);
  bool waitGot(const std::string& line);
  void clear() { rec_.clear(); }

  Endpoint ep;
  std::unique_ptr<CommandServer> server;

 private:
  const std::string other_;
  Recorder rec_;
  Answer answer_;
};

// A peer's command server accepting on a thread of its own, as on another machine: the test's own
// thread may wait without holding up the peer. The thread makes, serves and ends its server itself
// and reports through a lock of ours, which the thread checker sees (it cannot see Qt's own).
class RemotePeer : public QThread {
 public:
  RemotePeer(const char* address, LineHandler handler);
  ~RemotePeer() override;
  bool started();
  int port();
  long served();
  int active();

 protected:
  void run() override;

 private:
  enum class State { starting, serving, failed };
  const std::string address_;
  const LineHandler handler_;
  std::mutex mutex_;
  std::condition_variable ready_;
  State state_ = State::starting;
  int port_ = 0;
  CommandServer* server_ = nullptr;
};

// A peer whose packets go nowhere, as one that dropped off the LAN: a listening socket that never
// accepts, its one-place queue filled, so the next connect attempt to it hangs in the handshake until
// the sender gives up. On the loopback address and port given (0: any port).
class StalledListener {
 public:
  explicit StalledListener(const char* address = "127.0.0.4", int wantedPort = 0);
  ~StalledListener() { close(); }
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;
  // The peer is back: the next attempt (a retried handshake) is refused at once.
  void close();
  int port = 0;

 private:
  int fd_ = -1;
  std::vector<std::unique_ptr<QTcpSocket>> fillers_;
};

// A UDP socket of the test's own at its loopback address, on a port of the system's choice, as a host
// that answers discovery requests by hand. Its receives give up after two seconds.
class LoopbackHost {
 public:
  explicit LoopbackHost(const char* address = "127.0.0.3");
  ~LoopbackHost();
  LoopbackHost(const LoopbackHost&) = delete;
  LoopbackHost& operator=(const LoopbackHost&) = delete;
  // The next request, and where it came from.
  std::pair<std::string, sockaddr_in> take();
  void send(const sockaddr_in& to, const std::string& datagram);
  // The next request; answers it with each of the replies.
  std::string answer(const std::vector<std::string>& replies);

  int fd = -1;
  int port = 0;
};

}  // namespace lobby
