#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <memory>
#include <vector>

#include "testSupport.h"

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
