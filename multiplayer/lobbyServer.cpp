#include "multiplayer/lobbyServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "multiplayer/lobbyProtocol.h"
#include "multiplayer/lobbyThreadPool.h"
#include "platform/longestWaiter.h"

namespace lobby {

namespace {

// How often a waiting connection looks up to see whether the server is stopping.
constexpr int kStopCheckMs = 50;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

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
  const std::string sender = plainAddress(reinterpret_cast<const sockaddr*>(&peer));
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
// served on one of the connection threads (lobbyThreadPool.h).
//
// A connection is never closed unread. When every place is taken and none can be freed (each holds a
// sender whose lines are being handled), the listener stops accepting: the newcomers wait in the
// system's queue, their bytes in its buffers, until a place is free again.
class CommandListener : public QObject {
 public:
  CommandListener(LineHandler handler, ServerBounds bounds)
      : handler_(std::move(handler)),
        bounds_(bounds),
        threads_([this](int fd, const std::atomic<bool>& stopping) { serveOne(fd, stopping); }) {}
  ~CommandListener() override { shutDown(); }

  bool listen(const Endpoint& ep, std::string* error) {
    shutDown();
    auto fail = [&](const std::string& what) {
      if (error) *error = what + ": " + std::strerror(errno);
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return false;
    };
    std::uint32_t address = INADDR_ANY;
    if (!ep.localAddress.empty()) {
      const std::optional<std::uint32_t> a = parseIpv4(ep.localAddress);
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
    for (const int d : threads_.stop()) {
      ::close(d);
      --active_;
    }
  }
  bool listening() const { return fd_ >= 0; }
  int port() const { return port_; }
  int active() const { return active_.load(); }
  long served() const { return served_.load(); }

 private:
  // On the listening thread: takes every connection the system has ready while there is a place.
  void acceptPending() {
    threads_.reap();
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
    threads_.hand(descriptor);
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

  // On a connection thread: one connection, from its first bytes to its end.
  void serveOne(int fd, const std::atomic<bool>& stopping) {
    auto conn = std::make_shared<Served>();
    conn->fd = fd;
    conn->lastBytesMs = nowMs();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      serving_.push_back(conn);
    }
    serveConnection(*conn, handler_, bounds_, stopping);
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase(serving_, conn);
    ::close(conn->fd);
    --active_;
    ++served_;
    placeFreed();
  }

  // Of the connections waiting for bytes, the one whose last bytes came longest ago is told to give
  // way, and its wait is cut short: its reading side is shut, so its thread reads what it sent up to
  // now and lets it go at once. One whose lines are being handled is a sender that did speak: it keeps
  // its place. False when every place is so held.
  bool displaceLongestWaiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::int64_t now = nowMs();
    std::vector<platform::Waiter> waiters;
    waiters.reserve(serving_.size());
    for (const auto& c : serving_) waiters.push_back({now - c->lastBytesMs, c->handling || c->displaced});
    const std::optional<std::size_t> chosen = platform::longestWaiter(waiters);
    if (!chosen) return false;
    Served& longest = *serving_[*chosen];
    longest.displaced = true;
    ::shutdown(longest.fd, SHUT_RD);
    return true;
  }

  const LineHandler handler_;
  const ServerBounds bounds_;
  int fd_ = -1;
  int port_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::atomic<int> active_{0};   // connections held: queued or being served
  std::atomic<long> served_{0};  // connections served to their end, since the server was made
  std::mutex mutex_;
  std::vector<std::shared_ptr<Served>> serving_;  // being served now
  std::atomic<bool> paused_{false};  // not accepting for want of a place
  // Last of the members: its threads, which reach the ones above, are gone before those are.
  ConnectionThreads threads_;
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

}  // namespace lobby
