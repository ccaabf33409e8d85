#include "testPeers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QHostAddress>
#include <algorithm>

#include "effectText.h"
#include "testSupport.h"

namespace lobby {

LineHandler Recorder::handler() {
  return [this](const std::string& sender, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(sender + " " + line);
  };
}

std::vector<std::string> Recorder::seen() {
  std::lock_guard<std::mutex> lock(mutex);
  return lines;
}

void Recorder::clear() {
  std::lock_guard<std::mutex> lock(mutex);
  lines.clear();
}

// ---- LobbyPeer ----

LobbyPeer::LobbyPeer(std::string address, int port)
    : ep{port, std::move(address), 1000}, pump(effects, [this](const UiEffect& e) { seen.push_back(effectText(e)); }) {}

LobbyPeer::~LobbyPeer() {
  // Their handlers reach into the state and the outbox.
  discovery.reset();
  server.reset();
}

bool LobbyPeer::serveLobby(LobbyState state, const std::string& version) {
  lobby.set(std::move(state));
  return serve(lobbyLineHandler(lobby, effects, HostContext{version, [] { return false; }}, ep, outbox));
}

bool LobbyPeer::serveJoiner() {
  joiner.set({});
  return serve(joinerLineHandler(joiner, effects));
}

bool LobbyPeer::serve(LineHandler handler) {
  server.reset();
  server = std::make_unique<CommandServer>(std::move(handler));
  if (!server->start(ep, &error)) return false;
  ep.port = server->port();
  pump.start();
  return true;
}

bool LobbyPeer::answerDiscovery(const std::string& mapName) {
  discovery = std::make_unique<DiscoveryListener>(
      [this, mapName](const std::string& address) { return sessionReplyFor(lobby.snapshot(), mapName, address); });
  return discovery->start(ep);
}

bool LobbyPeer::has(const std::vector<std::string>& wanted) const {
  return std::all_of(wanted.begin(), wanted.end(),
                     [&](const std::string& w) { return std::find(seen.begin(), seen.end(), w) != seen.end(); });
}

// ---- ScriptedPeer ----

ScriptedPeer::ScriptedPeer(const char* address, int port, const char* other) : ep{port, address, 1000}, other_(other) {}

bool ScriptedPeer::serve(Answer answer) {
  answer_ = std::move(answer);
  server = std::make_unique<CommandServer>([this, record = rec_.handler()](const std::string& sender,
                                                                            const std::string& line) {
    record(sender, line);
    if (answer_) answer_(sender, line);
  });
  return server->start(ep);
}

void ScriptedPeer::send(const std::string& line) {
  EXPECT_TRUE(sendToPeer(ep, other_, line)) << line;
}

std::vector<std::string> ScriptedPeer::lines() {
  std::vector<std::string> out;
  for (const std::string& l : seen()) out.push_back(l.substr(l.find(' ') + 1));
  return out;
}

bool ScriptedPeer::got(const std::string& line) {
  const std::vector<std::string> s = seen();
  return std::find(s.begin(), s.end(), other_ + " " + line) != s.end();
}

bool ScriptedPeer::waitGot(const std::string& line) {
  return waitFor([&] { return got(line); });
}

// ---- RemotePeer ----

RemotePeer::RemotePeer(const char* address, LineHandler handler) : address_(address), handler_(std::move(handler)) {
  start();
  std::unique_lock<std::mutex> lock(mutex_);
  ready_.wait(lock, [this] { return state_ != State::starting; });
}

RemotePeer::~RemotePeer() {
  quit();
  wait();
  std::lock_guard<std::mutex> lock(mutex_);  // the thread's last words, seen
}

bool RemotePeer::started() {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::serving;
}

int RemotePeer::port() {
  std::lock_guard<std::mutex> lock(mutex_);
  return port_;
}

long RemotePeer::served() {
  std::lock_guard<std::mutex> lock(mutex_);
  return server_ ? server_->connectionsServed() : 0;
}

int RemotePeer::active() {
  std::lock_guard<std::mutex> lock(mutex_);
  return server_ ? server_->activeConnections() : 0;
}

void RemotePeer::run() {
  CommandServer server(handler_);
  const bool ok = server.start(Endpoint{0, address_});
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = ok ? State::serving : State::failed;
    port_ = server.port();
    server_ = &server;
  }
  ready_.notify_all();
  if (ok) exec();
  server.stop();
  std::lock_guard<std::mutex> lock(mutex_);
  server_ = nullptr;
}

// ---- StalledListener ----

StalledListener::StalledListener(const char* address, int wantedPort) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(wantedPort));
  ::inet_pton(AF_INET, address, &a.sin_addr);
  ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd_, 0);
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  for (int i = 0; i < 4; ++i) {
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress(QString::fromLatin1(address)), static_cast<quint16>(port));
    fillers_.push_back(std::move(s));
  }
  // The queue is full once a filler is in it; the others wait in their handshakes behind it.
  const bool full = waitFor([this] {
    return std::any_of(fillers_.begin(), fillers_.end(),
                       [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
  });
  EXPECT_TRUE(full) << "no connection reached the stalled listener's queue";
}

void StalledListener::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ---- LoopbackHost ----

LoopbackHost::LoopbackHost(const char* address) {
  fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, address, &a.sin_addr);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  timeval tv{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

LoopbackHost::~LoopbackHost() {
  ::close(fd);
}

std::pair<std::string, sockaddr_in> LoopbackHost::take() {
  char buf[1024];
  sockaddr_in from{};
  socklen_t len = sizeof from;
  const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
  return {n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n)), from};
}

void LoopbackHost::send(const sockaddr_in& to, const std::string& datagram) {
  ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::string LoopbackHost::answer(const std::vector<std::string>& replies) {
  char buf[1024];
  sockaddr_in from{};
  socklen_t len = sizeof from;
  const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 0) return {};
  for (const std::string& r : replies) {
    ::sendto(fd, r.data(), r.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
  }
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace lobby
