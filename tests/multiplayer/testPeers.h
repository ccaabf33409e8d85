#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QThread>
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
// thread may wait without holding up the peer.
class RemotePeer {
 public:
  RemotePeer(const char* address, LineHandler handler) {
    thread_.start();
    context_.moveToThread(&thread_);
    QMetaObject::invokeMethod(
        &context_,
        [&] {
          server_ = std::make_unique<CommandServer>(std::move(handler));
          started_ = server_->start(Endpoint{0, address});
        },
        Qt::BlockingQueuedConnection);
  }
  ~RemotePeer() {
    QMetaObject::invokeMethod(&context_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  bool started() const { return started_; }
  int port() const { return server_->port(); }
  long served() const { return server_->connectionsServed(); }
  int active() const { return server_->activeConnections(); }

 private:
  QThread thread_;
  QObject context_;
  std::unique_ptr<CommandServer> server_;
  bool started_ = false;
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
