#include "multiplayer/lobbySend.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "multiplayer/lobbyLogBudget.h"
#include "settings/errorMessages.h"

namespace lobby {

namespace {

bool onUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

std::string errnoText(int err) {
  return std::strerror(err);
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

// Waits until the socket is ready for `events` (POLLOUT: it takes bytes, or for a connect attempt, the
// attempt has ended either way; POLLIN: there is something to read, its end among it). On the UI
// thread the wait runs a local event loop, so the window keeps being served; its timers may send in
// turn. False when the time is up first.
bool waitReady(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  if (::poll(&p, 1, 0) > 0) return true;
  if (!onUiThread()) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      const int left = timeoutMs - static_cast<int>(clock.elapsed());
      if (left <= 0) return false;
      const int r = ::poll(&p, 1, left);
      if (r > 0) return true;
      if (r == 0 || errno != EINTR) return false;
    }
  }
  QEventLoop loop;
  QSocketNotifier notifier(static_cast<qintptr>(fd), events == POLLIN ? QSocketNotifier::Read : QSocketNotifier::Write);
  QTimer timeout;
  timeout.setSingleShot(true);
  timeout.setTimerType(Qt::PreciseTimer);
  bool ready = false;
  QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
    ready = true;
    loop.quit();
  });
  QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  timeout.start(timeoutMs);
  loop.exec();
  return ready;
}

bool waitWritable(int fd, int timeoutMs) {
  return waitReady(fd, POLLOUT, timeoutMs);
}

// After our side has ended: waits until the receiver ends its own, which it does once it has read and
// handled the whole message. Nothing is ever written back; whatever comes is read and dropped. A
// receiver that keeps its side open is left after the time-out: the message is in its hands.
void awaitReceiverDone(int fd, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  char sink[512];
  for (int reads = 0; reads < 64; ++reads) {
    const int left = timeoutMs - static_cast<int>(clock.elapsed());
    if (left <= 0 || !waitReady(fd, POLLIN, left)) return;
    const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n == 0) return;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
  }
}

}  // namespace

// A plain socket of the system's rather than a Qt socket: a message is one short-lived connection, and
// the Qt socket's own set-up cost more than the message itself.
std::optional<SendFailure> transmit(const Endpoint& ep, std::string_view address, const std::string& bytes,
                                   bool awaitReceiver) {
  const std::optional<std::uint32_t> destination = parseIpv4(address);
  if (!destination) return SendFailure{SendStep::prepare, "Invalid IPv4 address: " + std::string(address)};
  Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.fd < 0) return SendFailure{SendStep::prepare, errnoText(errno)};
  if (!ep.localAddress.empty()) {
    const std::optional<std::uint32_t> local = parseIpv4(ep.localAddress);
    if (!local) return SendFailure{SendStep::prepare, "Invalid IPv4 address: " + ep.localAddress};
    // The port is chosen at the connect, for this destination: a port of ours still waiting out a
    // closed connection to another peer can serve again, and a busy lobby does not run out of ports.
    const int on = 1;
    ::setsockopt(socket.fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
    ::setsockopt(socket.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in from = socketAddress(*local, 0);
    if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
      return SendFailure{SendStep::prepare, errnoText(errno)};
    }
  }
  const sockaddr_in to = socketAddress(*destination, ep.port);
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    if (errno != EINPROGRESS) return SendFailure{SendStep::connect, errnoText(errno)};
    if (!waitWritable(socket.fd, ep.connectTimeoutMs)) return SendFailure{SendStep::connect, "Connection timed out"};
    int err = 0;
    socklen_t length = sizeof err;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
    if (err != 0) return SendFailure{SendStep::connect, errnoText(err)};
  }
  // A line or a block fits the socket's buffer at once; what is left over waits for a peer that stalls.
  QElapsedTimer clock;
  clock.start();
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::send(socket.fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return SendFailure{SendStep::write, errnoText(errno)};
    const int left = ep.connectTimeoutMs - static_cast<int>(clock.elapsed());
    if (left <= 0 || !waitWritable(socket.fd, left)) return SendFailure{SendStep::write, "Socket operation timed out"};
  }
  // Closing sends what is still buffered and then the end of the connection.
  if (!awaitReceiver) return std::nullopt;
  ::shutdown(socket.fd, SHUT_WR);
  awaitReceiverDone(socket.fd, ep.connectTimeoutMs);
  return std::nullopt;
}

void logSendFailure(const SendFailure& f, const SendCodes& codes) {
  const std::string_view code = codes.forStep(f.step);
  if (!code.empty()) logPeerFailure(code, f.text);
}

namespace {

bool sendLogged(const Endpoint& ep, std::string_view address, const std::string& bytes, const SendCodes& codes) {
  const std::optional<SendFailure> f = transmit(ep, address, bytes);
  if (!f) return true;
  logSendFailure(*f, codes);
  return false;
}

constexpr SendCodes peerCodes{settings::err::setPeerDestination152, {}, settings::err::sendToPeer148};
constexpr SendCodes linesCodes{settings::err::prepareMultiLine153, settings::err::writeMultiLine154,
                               settings::err::writeMultiLine154};
// A row that cannot be reached is a client that has gone; only a write that fails is worth a line.
constexpr SendCodes clientsCodes{{}, {}, settings::err::sendToAll147};
constexpr SendCodes forwardCodes{settings::err::forwardToClients155, settings::err::forwardToClients155,
                                 settings::err::forwardToClients155};
constexpr SendCodes hostCodes{settings::err::sendToHost150, settings::err::sendToHost150,
                              settings::err::sendToHost150};

}  // namespace

SendCodes codesFor(Delivery mode) {
  switch (mode) {
    case Delivery::sendToPeer: return peerCodes;
    case Delivery::sendLinesToPeer:
    case Delivery::sendLinesToAll: return linesCodes;
    case Delivery::sendToClients: return clientsCodes;
    case Delivery::forwardToClients: return forwardCodes;
    case Delivery::sendToHost: return hostCodes;
  }
  return {};
}

bool sendToPeer(const Endpoint& ep, std::string_view address, std::string_view line) {
  return sendLogged(ep, address, frameLine(line), peerCodes);
}

bool sendLinesToPeer(const Endpoint& ep, std::string_view address, const std::vector<std::string>& lines) {
  return sendLogged(ep, address, frameLines(lines), linesCodes);
}

void sendToClients(const Endpoint& ep, const std::vector<std::string>& addresses, std::string_view line) {
  const std::string bytes = frameLine(line);
  for (const std::string& a : addresses) sendLogged(ep, a, bytes, clientsCodes);
}

void forwardToClients(const Endpoint& ep, const std::vector<std::string>& addresses, std::string_view line) {
  const std::string bytes = frameLine(line);
  for (const std::string& a : addresses) sendLogged(ep, a, bytes, forwardCodes);
}

void sendLinesToAll(const Endpoint& ep, const std::vector<std::string>& addresses,
                    const std::vector<std::string>& lines) {
  for (const std::string& a : addresses) sendLinesToPeer(ep, a, lines);
}

bool sendToHost(const Endpoint& ep, std::string_view address, std::string_view line) {
  return sendLogged(ep, address, frameLine(line), hostCodes);
}

void deliver(const Endpoint& ep, const Outgoing& out) {
  switch (out.mode) {
    case Delivery::sendLinesToPeer:
      for (const std::string& a : out.to) sendLinesToPeer(ep, a, out.lines);
      return;
    case Delivery::sendLinesToAll:
      sendLinesToAll(ep, out.to, out.lines);
      return;
    default:
      break;
  }
  for (const std::string& line : out.lines) {
    switch (out.mode) {
      case Delivery::sendToPeer:
        for (const std::string& a : out.to) sendToPeer(ep, a, line);
        break;
      case Delivery::sendToClients:
        sendToClients(ep, out.to, line);
        break;
      case Delivery::forwardToClients:
        forwardToClients(ep, out.to, line);
        break;
      case Delivery::sendToHost:
        for (const std::string& a : out.to) sendToHost(ep, a, line);
        break;
      default:
        break;
    }
  }
}

void deliver(const Endpoint& ep, const std::vector<Outgoing>& out) {
  for (const Outgoing& o : out) deliver(ep, o);
}

}  // namespace lobby
