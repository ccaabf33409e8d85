#include "multiplayer/lobbyServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "multiplayer/lobbyProtocol.h"
#include "multiplayer/lobbyThreadPool.h"
#include "platform/longestWaiter.h"

namespace lobby {

namespace {

using Clock = std::chrono::steady_clock;

// How long a thread waits before it tries again when the system had no descriptor or memory left for
// a connection.
constexpr int kAcceptBackOffMs = 50;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// A wait of at least `d`, in the whole milliseconds poll() takes (none when `d` is over).
int pollMs(Clock::duration d) {
  if (d <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::min<std::int64_t>(ms, 1 << 30));
}

// A connection being served, as the other threads see it: who sent it, when it last brought bytes,
// whether its lines are being handled, whether it was told to give way, and whether it has read all
// that had come. The descriptor is closed only under the listener's lock, after the connection has
// left the listener's list, so a descriptor the listener shuts down is always still this connection's.
struct Served {
  int fd = -1;
  std::string sender;
  std::atomic<std::int64_t> lastBytesMs{0};
  std::atomic<bool> handling{false};
  std::atomic<bool> displaced{false};
  // Under the listener's lock: nothing is left unread or unhandled of what had come. A connection is
  // handed over with its first bytes there, so it starts with something to read.
  bool caughtUp = false;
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

}  // namespace

// Listens on a socket of its own. The connection threads (lobbyThreadPool.h) take the connections in
// themselves, and each serves the one it took.
//
// Every spare thread waits on one readiness set that holds the listening socket once only: the system
// wakes a single thread when a connection comes and reports the socket to no other until that thread
// has taken the connection in and armed the socket again. The thread that is woken does not wake
// another, so the next connection finds a thread waiting without a wake-up being spent on it.
//
// A connection is never closed unread. When every place is taken and none can be freed (each holds a
// sender whose lines are being handled), the listener stops accepting: the socket is left unarmed and
// the newcomers wait in the system's queue, their bytes in its buffers, until a place is free again.
class CommandListener {
 public:
  CommandListener(LineHandler handler, ServerBounds bounds)
      : handler_(std::move(handler)), bounds_(bounds), threads_([this](int ms) { return take(ms); }) {}
  ~CommandListener() { shutDown(); }

  bool listen(const Endpoint& ep, std::string* error) {
    shutDown();
    auto fail = [&](const std::string& what) {
      if (error) *error = what + ": " + std::strerror(errno);
      closeDescriptors();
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
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    waitSet_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (stopFd_ < 0 || waitSet_ < 0) return fail("Could not make the socket");
    // The stop is never read: it stays reported, to every waiting thread in turn.
    epoll_event stop{};
    stop.events = EPOLLIN;
    stop.data.fd = stopFd_;
    epoll_event listening{};
    listening.events = EPOLLIN | EPOLLONESHOT;
    listening.data.fd = fd_;
    if (::epoll_ctl(waitSet_, EPOLL_CTL_ADD, stopFd_, &stop) != 0 ||
        ::epoll_ctl(waitSet_, EPOLL_CTL_ADD, fd_, &listening) != 0) {
      return fail("Could not make the socket");
    }
    stopping_ = false;
    if (!threads_.start()) {
      errno = EAGAIN;
      return fail("Could not start a connection thread");
    }
    port_ = ntohs(bound.sin_port);
    return true;
  }

  void shutDown() {
    if (fd_ < 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    turn_.notify_all();
    // Ends the wait of every spare thread and of every connection waiting for bytes.
    (void)::eventfd_write(stopFd_, 1);
    threads_.stop();
    closeDescriptors();
    paused_ = false;
    port_ = 0;
  }
  bool listening() const { return fd_ >= 0; }
  int port() const { return port_; }
  int active() const { return active_.load(); }
  long served() const { return served_.load(); }

 private:
  void closeDescriptors() {
    for (int* d : {&waitSet_, &fd_, &stopFd_}) {
      if (*d >= 0) ::close(*d);
      *d = -1;
    }
  }

  // By the one thread the listening socket was last reported to: whoever waits is told of the next
  // connection (at once when one is already there).
  void armListening() {
    epoll_event listening{};
    listening.events = EPOLLIN | EPOLLONESHOT;
    listening.data.fd = fd_;
    (void)::epoll_ctl(waitSet_, EPOLL_CTL_MOD, fd_, &listening);
  }

  // On a spare thread, beside the others: waits for the next connection while there is a place for
  // it, and takes it in.
  ConnectionThreads::Taken take(int timeoutMs) {
    using Kind = ConnectionThreads::Taken::Kind;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      epoll_event event{};
      const int ready = ::epoll_wait(waitSet_, &event, 1, pollMs(end - Clock::now()));
      if (stopping_) return {Kind::stopping, {}};
      if (ready < 0 && errno != EINTR) {
        // epoll_wait fails so only for want of memory: a little later.
        std::this_thread::sleep_for(std::chrono::milliseconds(kAcceptBackOffMs));
      }
      if (ready <= 0) {
        if (Clock::now() >= end) return {Kind::timedOut, {}};
        continue;
      }
      if (event.data.fd != fd_) continue;  // the stop, seen above
      // The socket is reported to this thread alone until it is armed again. Only a connection that
      // is there may displace one we hold.
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!placeFor()) {
          // Armed again by the connection thread that frees a place.
          paused_ = true;
          continue;
        }
      }
      sockaddr_in peer{};
      socklen_t length = sizeof peer;
      const int d = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
      if (d < 0) {
        // Out of descriptors or memory for now: a little later (or at once when stopping). Otherwise
        // a connection that went before we took it: whoever waits hears of the next.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          pollfd stop{stopFd_, POLLIN, 0};
          (void)::poll(&stop, 1, kAcceptBackOffMs);
        }
        armListening();
        continue;
      }
      auto conn = std::make_shared<Served>();
      conn->fd = d;
      conn->sender = plainAddress(reinterpret_cast<const sockaddr*>(&peer));
      conn->lastBytesMs = nowMs();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        serving_.push_back(conn);
        ++active_;
      }
      // Only now may another thread take the next one in: the list keeps the order they came in,
      // which is the order a sender's connections are handled in.
      armListening();
      return {Kind::connection, [this, conn] { serveOne(*conn); }};
    }
  }

  // Under the lock: whether one more connection may be held: below the cap, or a waiting one gives
  // way. A displaced connection holds its place until its thread has seen that; never more than
  // twice the cap are held, however fast newcomers arrive.
  bool placeFor() {
    const int held = active_.load();
    if (held < bounds_.maxConnections) return true;
    return held < 2 * bounds_.maxConnections && displaceLongestWaiting();
  }

  // On the thread that took the connection in: from its first bytes to its end. A listener that
  // stopped accepting for want of a place starts again.
  void serveOne(Served& conn) {
    serve(conn);
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(serving_, [&](const std::shared_ptr<Served>& c) { return c.get() == &conn; });
    ::close(conn.fd);
    --active_;
    ++served_;
    turn_.notify_all();
    if (paused_) {
      paused_ = false;
      armListening();
    }
  }

  // Reads the connection, which this thread alone reads, and hands its complete lines to the handler.
  // The connection ends when the sender closes it, a line is too long, it stays silent too long or
  // keeps us waiting too long in all, it is displaced, or the server stops (`stopFd_` becomes readable
  // once `stopping_` is set). Whatever it sent before it is let go is read and handled first: a line
  // that came is never dropped unread, and closing with bytes unread would also reset the sender's
  // connection.
  void serve(Served& conn) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    bool hadTurn = false;
    auto handle = [&] {
      if (lines.empty()) return;
      if (!hadTurn) {
        awaitTurn(conn);
        hadTurn = true;
      }
      for (const std::string& line : lines) {
        if (stopping_) break;
        handler_(conn.sender, line);
      }
      lines.clear();
    };
    const Clock::duration idleFor = std::chrono::milliseconds(bounds_.idleMs);
    const Clock::duration maxWait = std::chrono::milliseconds(bounds_.maxWaitMs);
    Clock::time_point lastRead = Clock::now();
    // The time spent waiting for this sender, handling left out: a sender is not to blame for a slow
    // handler, but every moment we wait on it is its own.
    Clock::duration waited{};
    Clock::time_point waitingSince = lastRead;
    // Read again without waiting while the last read found bytes: the system hands a connection over
    // once its first bytes are there, and a read that finds nothing tells that all that came is in.
    bool readNow = true;
    while (!stopping_ && !conn.displaced) {
      if (!readNow) {
        const Clock::time_point now = Clock::now();
        const Clock::duration left = std::min(lastRead + idleFor - now, maxWait - waited - (now - waitingSince));
        pollfd p[2] = {{conn.fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(p, 2, pollMs(left));
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0 || p[0].revents == 0) {
          // Time is up, or the server is stopping (the loop sees that).
          const Clock::time_point then = Clock::now();
          if (then - lastRead >= idleFor) return;
          if (waited + (then - waitingSince) >= maxWait) return;
          continue;
        }
        setCaughtUp(conn, false);
      }
      waited += Clock::now() - waitingSince;
      conn.handling = true;
      conn.lastBytesMs = nowMs();
      const Read r = readLines(conn.fd, splitter, lines);
      if (r != Read::nothing) lastRead = Clock::now();
      handle();
      conn.lastBytesMs = nowMs();
      conn.handling = false;
      waitingSince = Clock::now();
      if (r == Read::ended) return;
      if (waited >= maxWait) return;
      readNow = r == Read::more;
      if (!readNow) setCaughtUp(conn, true);
    }
    // Told to give way: what it sent meanwhile still counts.
    while (!stopping_) {
      const Read r = readLines(conn.fd, splitter, lines);
      handle();
      if (r != Read::more) return;
    }
  }

  // A sender may send each line on a connection of its own, one after the other, and its lines are
  // to be handled in the order it sent them, whichever thread takes each connection in. So a
  // connection's first lines wait until each of the same sender's connections taken in before it has
  // handled all that had come on it (or has ended). One that waits for bytes holds up nobody: a
  // trickler does not make its sender's next message wait. While waiting, the connection counts as
  // being handled, so it is not the one to give way for a newcomer.
  void awaitTurn(const Served& conn) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto turnCome = [&] {
      if (stopping_) return true;
      for (const auto& c : serving_) {
        if (c.get() == &conn) return true;
        if (c->sender == conn.sender && !c->caughtUp) return false;
      }
      return true;
    };
    turn_.wait(lock, turnCome);
  }

  void setCaughtUp(Served& conn, bool caughtUp) {
    std::lock_guard<std::mutex> lock(mutex_);
    conn.caughtUp = caughtUp;
    if (caughtUp) turn_.notify_all();
  }

  // Under the lock. Of the connections waiting for bytes, the one whose last bytes came longest ago
  // is told to give way, and its wait is cut short: its reading side is shut, so its thread reads what
  // it sent up to now and lets it go at once. One whose lines are being handled is a sender that did
  // speak: it keeps its place. False when every place is so held.
  bool displaceLongestWaiting() {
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
  // Made before the threads start and closed after they have ended.
  int fd_ = -1;
  int stopFd_ = -1;   // readable once the server is stopping
  int waitSet_ = -1;  // what the spare threads wait on: the stop, and the listening socket when armed
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> active_{0};   // connections held: being served
  std::atomic<long> served_{0};  // connections served to their end, since the server was made
  std::mutex mutex_;
  std::vector<std::shared_ptr<Served>> serving_;  // being served now, in the order taken in
  std::condition_variable turn_;  // a connection has caught up or ended, or the server is stopping
  bool paused_ = false;  // not accepting for want of a place: the socket is left unarmed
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
