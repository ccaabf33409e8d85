#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "multiplayer/lobbyTransport.h"
#include "testSupport.h"

// Peers for the lobby's socket tests, each on a loopback address of its own.
namespace lobby {

// A handler that records its lines with their senders, for the server's own behaviour.
struct Recorder {
  std::mutex mutex;
  std::vector<std::string> lines;
  LineHandler handler() {
    return [this](const std::string& sender, const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex);
      lines.push_back(sender + " " + line);
    };
  }
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
};

// A peer's command server accepting on a thread of its own, as on another machine: the test's own
// thread may wait without holding up the peer. The thread makes, serves and ends its server itself
// and reports through a lock of ours, which the thread checker sees (it cannot see Qt's own).
class RemotePeer : public QThread {
 public:
  RemotePeer(const char* address, LineHandler handler) : address_(address), handler_(std::move(handler)) {
    start();
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return state_ != State::starting; });
  }
  ~RemotePeer() override {
    quit();
    wait();
    std::lock_guard<std::mutex> lock(mutex_);  // the thread's last words, seen
  }
  bool started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::serving;
  }
  int port() {
    std::lock_guard<std::mutex> lock(mutex_);
    return port_;
  }
  long served() {
    std::lock_guard<std::mutex> lock(mutex_);
    return server_ ? server_->connectionsServed() : 0;
  }
  int active() {
    std::lock_guard<std::mutex> lock(mutex_);
    return server_ ? server_->activeConnections() : 0;
  }

 protected:
  void run() override {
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
  explicit StalledListener(const char* address = "127.0.0.4", int wantedPort = 0) {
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
    waitFor([] { return false; }, 100);
  }
  ~StalledListener() { close(); }
  // The peer is back: the next attempt (a retried handshake) is refused at once.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int port = 0;

 private:
  int fd_ = -1;
  std::vector<std::unique_ptr<QTcpSocket>> fillers_;
};

}  // namespace lobby
