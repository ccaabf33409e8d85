#include "multiplayer/lobbyTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <algorithm>
#include <deque>
#include <map>
#include <utility>
#include <optional>

#include "multiplayer/lobbyOutbox.h"
#include "settings/errorMessages.h"

namespace lobby {

// ---- Addresses ----

std::string plainAddress(const QHostAddress& address) {
  bool ok = false;
  const quint32 v4 = address.toIPv4Address(&ok);
  if (!ok) return {};
  return QHostAddress(v4).toString().toStdString();
}

std::string readOwnIp() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback()) return plainAddress(ip);
    }
  }
  return "127.0.0.1";
}

// ---- Logging what peers cause ----

namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::optional<int> LogBudget::take(std::string_view code, std::int64_t nowMs) {
  auto it = codes_.find(code);
  if (it == codes_.end()) it = codes_.emplace(std::string(code), Code{}).first;
  Code& c = it->second;
  while (!c.written.empty() && c.written.front() <= nowMs - windowMs_) c.written.pop_front();
  if (static_cast<int>(c.written.size()) >= entries_) {
    ++c.leftOut;
    return std::nullopt;
  }
  c.written.push_back(nowMs);
  return std::exchange(c.leftOut, 0);
}

void logPeerFailure(std::string_view code, std::string_view errorText) {
  static std::mutex mutex;
  static LogBudget budget;
  std::optional<int> leftOut;
  {
    std::lock_guard<std::mutex> lock(mutex);
    leftOut = budget.take(code, nowMs());
  }
  if (!leftOut) return;
  std::string text(errorText);
  if (*leftOut > 0) text += " (and " + std::to_string(*leftOut) + " more like it left out)";
  settings::errorLog(code, text);
}

// ---- Sending ----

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

std::optional<quint32> parseIpv4(std::string_view text) {
  QHostAddress a;
  if (!a.setAddress(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))) ||
      a.protocol() != QAbstractSocket::IPv4Protocol) {
    return std::nullopt;
  }
  return a.toIPv4Address();
}

sockaddr_in socketAddress(quint32 ip, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(ip);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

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
  const std::optional<quint32> destination = parseIpv4(address);
  if (!destination) return SendFailure{SendStep::prepare, "Invalid IPv4 address: " + std::string(address)};
  Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.fd < 0) return SendFailure{SendStep::prepare, errnoText(errno)};
  if (!ep.localAddress.empty()) {
    const std::optional<quint32> local = parseIpv4(ep.localAddress);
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

// ---- Serving ----

namespace {

// How often a waiting connection looks up to see whether the server is stopping.
constexpr int kStopCheckMs = 50;
// How long a connection thread that has served its connection waits for the next one before it
// ends. Starting a thread costs more than serving a line, and a lobby's lines come in bursts.
constexpr int kSpareThreadMs = 5000;

// A connection being served, as the listening thread sees it: when it last brought bytes, whether its
// lines are being handled, and whether it was told to give way. The descriptor is closed only under
// the listener's lock, after the connection has left the listener's list, so a descriptor the
// listener shuts down is always still this connection's.
struct Served {
  int fd = -1;
  std::atomic<std::int64_t> lastBytesMs{0};
  std::atomic<bool> handling{false};
  std::atomic<bool> displaced{false};
};

// Reads what has come on the connection and hands its complete lines to the handler. False when the
// connection must end: the sender has closed, a line is too long, or the read failed.
enum class Read { more, nothing, ended };

Read readLines(int fd, LineSplitter& splitter, std::vector<std::string>& lines) {
  char buffer[4096];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n == 0) return Read::ended;  // the sender has closed: its message is complete
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Read::nothing : Read::ended;
  return splitter.feed(std::string_view(buffer, static_cast<size_t>(n)), lines) ? Read::more : Read::ended;
}

// One accepted connection, served on the calling thread, which alone reads its descriptor and does
// nothing but cut lines and call the handler. The connection ends when the sender closes it, a line
// is too long, it stays silent too long or keeps us waiting too long in all, it is displaced, or the
// server stops. Whatever it sent before it is let go is read and handled first: a line that came is
// never dropped unread, and closing with bytes unread would also reset the sender's connection.
void serveConnection(Served& conn, const LineHandler& handler, const ServerBounds& bounds,
                     const std::atomic<bool>& stopping) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(conn.fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return;
  const std::string sender = plainAddress(QHostAddress(reinterpret_cast<const sockaddr*>(&peer)));
  LineSplitter splitter;
  std::vector<std::string> lines;
  auto handle = [&] {
    for (const std::string& line : lines) {
      if (stopping) break;
      handler(sender, line);
    }
    lines.clear();
  };
  QElapsedTimer idle;
  idle.start();
  // The time spent waiting for this sender, handling left out: a sender is not to blame for a slow
  // handler, but every moment we wait on it is its own.
  qint64 waited = 0;
  QElapsedTimer waiting;
  waiting.start();
  while (!stopping && !conn.displaced) {
    pollfd p{conn.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kStopCheckMs);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0) {
      waited += waiting.elapsed();
      conn.handling = true;
      conn.lastBytesMs = nowMs();
      const Read r = readLines(conn.fd, splitter, lines);
      if (r != Read::nothing) idle.restart();
      handle();
      conn.lastBytesMs = nowMs();
      conn.handling = false;
      waiting.restart();
      if (r == Read::ended) return;
      if (waited >= bounds.maxWaitMs) return;
      continue;
    }
    if (idle.elapsed() >= bounds.idleMs) return;
    if (waited + waiting.elapsed() >= bounds.maxWaitMs) return;
  }
  // Told to give way: what it sent meanwhile still counts.
  while (!stopping) {
    const Read r = readLines(conn.fd, splitter, lines);
    handle();
    if (r != Read::more) return;
  }
}

}  // namespace

// Listens on a socket of its own, watched on the calling thread's event loop. Each connection is
// served on a connection thread, one connection at a time per thread; a thread that has served one
// waits a while for the next before it ends. Accepted descriptors wait in a queue for a spare thread,
// or start a new one when there is none.
//
// A connection is never closed unread. When every place is taken and none can be freed (each holds a
// sender whose lines are being handled), the listener stops accepting: the newcomers wait in the
// system's queue, their bytes in its buffers, until a place is free again.
class CommandListener : public QObject {
 public:
  CommandListener(LineHandler handler, ServerBounds bounds) : handler_(std::move(handler)), bounds_(bounds) {}
  ~CommandListener() override { shutDown(); }

  bool listen(const Endpoint& ep, std::string* error) {
    shutDown();
    auto fail = [&](const std::string& what) {
      if (error) *error = what + ": " + std::strerror(errno);
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return false;
    };
    quint32 address = INADDR_ANY;
    if (!ep.localAddress.empty()) {
      const std::optional<quint32> a = parseIpv4(ep.localAddress);
      if (!a) {
        errno = EINVAL;
        return fail("Invalid IPv4 address " + ep.localAddress);
      }
      address = *a;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return fail("Could not make the socket");
    // Our own port stays ours to bind while closed connections of the last lobby wait out their end.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in at = socketAddress(address, ep.port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return fail("Could not bind the port");
    // Each line of a lobby may come on a connection of its own, so a full lobby's burst of chat and
    // ready lines is a burst of connection attempts: the system's queue of them must hold the burst,
    // or the ones it drops come back a second later, past the sender's time-out, and their lines are
    // lost. It is also where newcomers wait while every place is taken. The queue of half-made
    // connections is as deep as this one, and a connection that has sent nothing yet waits there
    // (below); one that finds it full is let in by the system's flood defence without waiting for its
    // first bytes, so the queue is deep enough for a few thousand of them. The system caps it at its
    // own limit.
    if (::listen(fd_, std::max(bounds_.maxConnections, 4096)) != 0) return fail("Could not listen");
    // A sender speaks first and at once, so a connection is handed to us only when its first bytes
    // are there: one that says nothing waits in the system's queue of half-made connections, costing
    // no thread and no place, until the system gives up on it or hands it over after this time.
    const int seconds = kIdleTimeoutMs / 1000;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, sizeof seconds);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    notifier_ = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
  }

  void shutDown() {
    notifier_.reset();
    paused_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : threads_) w->join();
    threads_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const int d : queued_) {
      ::close(d);
      --active_;
    }
    queued_.clear();
    spare_ = 0;
    stopping_ = false;
  }
  bool listening() const { return fd_ >= 0; }
  int port() const { return port_; }
  int active() const { return active_.load(); }
  long served() const { return served_.load(); }

 private:
  // On the listening thread: takes every connection the system has ready while there is a place.
  void acceptPending() {
    reapFinished();
    while (fd_ >= 0) {
      // Only a connection that is there may displace one we hold.
      pollfd waiting{fd_, POLLIN, 0};
      if (::poll(&waiting, 1, 0) <= 0) return;
      if (!placeFor()) {
        // Asked again once a connection thread has freed a place; one that freed it just now, before
        // it could see that we stopped, is seen here.
        notifier_->setEnabled(false);
        paused_ = true;
        if (active_.load() >= bounds_.maxConnections || !paused_.exchange(false)) return;
        notifier_->setEnabled(true);
        continue;
      }
      const int d = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (d < 0) {
        // Nothing more waiting, a connection that went before we took it, or out of descriptors for
        // now: the notifier asks again when there is more.
        return;
      }
      take(d);
    }
  }

  // Whether one more connection may be held: below the cap, or a waiting one gives way. A displaced
  // connection holds its place until its thread has seen that; never more than twice the cap are
  // held, however fast newcomers arrive.
  bool placeFor() {
    const int held = active_.load();
    if (held < bounds_.maxConnections) return true;
    return held < 2 * bounds_.maxConnections && displaceLongestWaiting();
  }

  void take(int descriptor) {
    ++active_;
    bool startThread = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queued_.push_back(descriptor);
      startThread = queued_.size() > static_cast<size_t>(spare_);
    }
    if (!startThread) {
      wake_.notify_one();
      return;
    }
    // Every thread is serving: never more threads than connections held.
    auto worker = std::make_unique<Worker>();
    std::atomic<bool>* done = &worker->done;
    worker->thread = QThread::create([this, done] {
      serveQueued();
      done->store(true, std::memory_order_release);
    });
    worker->thread->start();
    threads_.push_back(std::move(worker));
  }

  // On a connection thread, once a connection has ended: a listener that stopped accepting for want
  // of a place starts again.
  void placeFreed() {
    if (!paused_.load() || !paused_.exchange(false)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (notifier_ && !notifier_->isEnabled()) {
            notifier_->setEnabled(true);
            acceptPending();
          }
        },
        Qt::QueuedConnection);
  }

  void serveQueued() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!queued_.empty() && !stopping_) {
        auto conn = std::make_shared<Served>();
        conn->fd = queued_.front();
        conn->lastBytesMs = nowMs();
        queued_.pop_front();
        serving_.push_back(conn);
        lock.unlock();
        serveConnection(*conn, handler_, bounds_, stopping_);
        lock.lock();
        std::erase(serving_, conn);
        ::close(conn->fd);
        --active_;
        ++served_;
        placeFreed();
        continue;
      }
      if (stopping_) return;
      ++spare_;
      const bool woken = wake_.wait_for(lock, std::chrono::milliseconds(kSpareThreadMs),
                                        [this] { return stopping_ || !queued_.empty(); });
      --spare_;
      if (!woken) return;
    }
  }

  // Of the connections waiting for bytes, the one whose last bytes came longest ago is told to give
  // way, and its wait is cut short: its reading side is shut, so its thread reads what it sent up to
  // now and lets it go at once. One whose lines are being handled is a sender that did speak: it keeps
  // its place. False when every place is so held.
  bool displaceLongestWaiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    Served* longest = nullptr;
    for (const auto& c : serving_) {
      if (c->handling || c->displaced) continue;
      if (!longest || c->lastBytesMs < longest->lastBytesMs) longest = c.get();
    }
    if (!longest) return false;
    longest->displaced = true;
    ::shutdown(longest->fd, SHUT_RD);
    return true;
  }

  // A connection thread, and whether it is through. Qt tells that through a lock of its own that the
  // thread checker cannot see; our flag, set last on the thread, tells it visibly.
  struct Worker {
    QThread* thread = nullptr;
    std::atomic<bool> done{false};
    void join() {
      thread->wait();
      done.load(std::memory_order_acquire);
      delete thread;
      thread = nullptr;
    }
  };

  void reapFinished() {
    std::erase_if(threads_, [](const std::unique_ptr<Worker>& w) {
      if (!w->done.load(std::memory_order_acquire)) return false;
      w->join();
      return true;
    });
  }

  const LineHandler handler_;
  const ServerBounds bounds_;
  int fd_ = -1;
  int port_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::atomic<int> active_{0};   // connections held: queued or being served
  std::atomic<long> served_{0};  // connections served to their end, since the server was made
  std::vector<std::unique_ptr<Worker>> threads_;  // only touched on the listening thread
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<int> queued_;  // accepted, waiting for a thread
  std::vector<std::shared_ptr<Served>> serving_;  // being served now
  int spare_ = 0;  // threads waiting for a connection
  std::atomic<bool> stopping_{false};
  std::atomic<bool> paused_{false};  // not accepting for want of a place
};

CommandServer::CommandServer(LineHandler handler, ServerBounds bounds)
    : listener_(std::make_unique<CommandListener>(std::move(handler), bounds)) {}

CommandServer::~CommandServer() {
  stop();
}

bool CommandServer::start(const Endpoint& ep, std::string* error) {
  return listener_->listen(ep, error);
}

void CommandServer::stop() {
  listener_->shutDown();
}

bool CommandServer::listening() const {
  return listener_->listening();
}

int CommandServer::port() const {
  return listener_->port();
}

int CommandServer::activeConnections() const {
  return listener_->active();
}

long CommandServer::connectionsServed() const {
  return listener_->served();
}

// ---- One lobby's shared state ----

void EffectQueue::push(std::vector<UiEffect> effects) {
  if (effects.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (UiEffect& e : effects) queue_.push_back(std::move(e));
}

std::vector<UiEffect> EffectQueue::takeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<UiEffect> out;
  out.swap(queue_);
  return out;
}

bool EffectQueue::drain(const std::function<void(const UiEffect&)>& apply) {
  if (draining_.exchange(true)) return false;
  // Effects queued while these are applied wait for the next drain, behind these.
  const std::vector<UiEffect> effects = takeAll();
  for (const UiEffect& e : effects) apply(e);
  draining_ = false;
  return true;
}

EffectPump::EffectPump(EffectQueue& queue, std::function<void(const UiEffect&)> apply, QObject* parent)
    : QObject(parent), queue_(queue), apply_(std::move(apply)) {
  timer_.setInterval(kUiTickMs);
  connect(&timer_, &QTimer::timeout, this, &EffectPump::drainNow);
}

LineHandler lobbyLineHandler(Guarded<LobbyState>& lobby, EffectQueue& effects, HostContext host, Endpoint ep,
                             Outbox& outbox) {
  return [&lobby, &effects, &outbox, host = std::move(host), ep](const std::string& sender, const std::string& line) {
    lobby.with([&](LobbyState& state) {
      Reaction r = handleLobbyLine(state, host, sender, line);
      state = std::move(r.state);
      // Queued under the lobby's lock, so the queues' order is the order the state went through.
      effects.push(std::move(r.ui));
      outbox.post(ep, r.send);
    });
  };
}

LineHandler joinerLineHandler(Guarded<JoinerState>& joiner, EffectQueue& effects) {
  return [&joiner, &effects](const std::string& sender, const std::string& line) {
    joiner.with([&](JoinerState& state) {
      JoinerReaction r = handleJoinerLine(state, sender, line);
      state = std::move(r.state);
      effects.push(std::move(r.ui));
    });
  };
}

}  // namespace lobby
