#pragma once
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QSocketNotifier;

namespace platform {

// One datagram as it was read. Addresses are IPv4, in host order.
struct Datagram {
  std::string data;
  // It was longer than the read asked for: data holds its start only.
  bool truncated = false;
  std::uint32_t sender = 0;
  int senderPort = 0;
  // The address it was sent to, a broadcast address as well as one of ours; none when the system
  // did not say.
  std::optional<std::uint32_t> destination;
  // The interface it came in on; 0 when the system did not say.
  unsigned interfaceIndex = 0;
};

// An IPv4 datagram socket on the event loop of the thread that owns it: readyRead whenever datagrams
// wait to be read. It allows broadcasts, as a socket that answers a broadcast or sends one must, and
// never shares its port: a second socket cannot bind a port this one holds.
class UdpSocket : public QObject {
  Q_OBJECT
 public:
  explicit UdpSocket(QObject* parent = nullptr);
  ~UdpSocket() override;

  // Binds to address (0: every address) and port (0: one of the system's choice), closing whatever
  // the socket held before. False, with errorString(), when the socket cannot be made or bound.
  bool bind(std::uint32_t address, int port);
  void close();
  bool isBound() const { return fd_ >= 0; }
  // The bound port; 0 when not bound.
  int localPort() const { return port_; }

  // Sends bytes as one datagram. False, with errorString(), when it was not sent.
  bool send(std::string_view bytes, std::uint32_t address, int port);
  // The next waiting datagram, at most maxBytes of it (the rest is dropped with it); none when none
  // waits or the read failed (errorString()). An empty datagram is one too.
  std::optional<Datagram> receive(size_t maxBytes);

  // What the last failure was.
  const std::string& errorString() const { return error_; }

 signals:
  // Datagrams wait. Raised again on every turn of the event loop while any is left unread, so a
  // reader may take a few at a time and leave the others to the next turn.
  void readyRead();

 private:
  int fd_ = -1;
  int port_ = 0;
  QSocketNotifier* notifier_ = nullptr;
  std::string error_;
};

}  // namespace platform
