#include "copyData.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>

#include "platform/copyDataSend.h"
#include "platform/cp1252.h"
#include "platform/fileOps.h"
#include "platform/longestWaiter.h"

namespace platform {

namespace {

constexpr int headerBytes = 8;

uint32_t le32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

}  // namespace

CopyDataRecord parseCopyDataRecord(std::string_view received) {
  CopyDataRecord r;
  if (received.size() < headerBytes) return r;
  r.dwData = le32(received.data());
  r.cbData = le32(received.data() + 4);
  if (r.cbData > CopyDataEndpoint::maxRecordBytes) {
    r.status = CopyDataRecord::Status::refused;
    return r;
  }
  if (received.size() - headerBytes < r.cbData) return r;
  r.status = CopyDataRecord::Status::whole;
  r.bytes = received.substr(headerBytes, r.cbData);
  r.size = headerBytes + size_t(r.cbData);
  return r;
}

namespace {

// The private folder already keeps other users out; the kernel's word on who is calling is the second
// lock on the same door.
bool peerIs(int fd, uid_t uid) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof credentials && credentials.uid == uid;
}

sockaddr_un addressOf(const std::string& path, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return address;
}

// A socket file nobody listens at any more (a menu that crashed) refuses connections.
bool isStale(const std::string& path) {
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  socklen_t length = 0;
  const sockaddr_un address = addressOf(path, length);
  const bool refused = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) != 0 &&
                       errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

}  // namespace

// One accepted peer. Records are delivered strictly one after another: while the handler runs (it may
// pause, or run a modal dialog with its own event loop), this connection reads nothing further.
class CopyDataConnection : public QObject {
  Q_OBJECT

 public:
  CopyDataConnection(CopyDataServer* endpoint, int fd) : QObject(endpoint), endpoint_(endpoint), fd_(fd) {
    endpoint->connections_.append(this);
    age_.start();
    // A deadline, not an idle timer: a peer that keeps sending a byte now and then must not hold its
    // place for ever.
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
      if (!busy_ && !hasRecord()) drop();
    });
  }

  // Serves a peer just accepted. Our sender writes its record right after connecting, so it is
  // usually here already: it is handled and answered at once, and only then does the connection get
  // what waiting for more takes (its notifier, its deadline). The caller must expect the handler to
  // run, and this object or the endpoint to be gone afterwards.
  void start() {
    readAvailable();
    if (!isOpen()) return;
    QPointer<CopyDataConnection> self(this);
    deliverComplete();
    if (!self || !isOpen() || busy_) return;
    if (ended_ || !endpoint_) {
      drop();
      return;
    }
    watch();
  }

  ~CopyDataConnection() override {
    if (endpoint_) endpoint_->forget(this);
    closeSocket();
  }

  bool isOpen() const { return fd_ >= 0; }
  std::string_view received() const { return {buffer_.constData(), size_t(buffer_.size())}; }
  bool isBusy() const { return busy_; }
  qint64 ageMs() const { return age_.elapsed(); }

  // A whole record is here, or being handled, or the peer has shown it is none of ours: either way it
  // is not one that merely holds a place.
  bool hasRecord() {
    if (busy_) return true;
    return examine().status != CopyDataRecord::Status::incomplete;
  }

  // Takes in what the peer has sent so far and, when a record is whole, has it delivered from the
  // event loop: the caller may be in the middle of accepting.
  void collect() {
    if (busy_ || !isOpen()) return;
    readAvailable();
    if (!isOpen()) return;
    if (hasRecord() || ended_) QTimer::singleShot(0, this, [this] { serve(); });
  }

  void drop() {
    deadline_.stop();
    closeSocket();
    buffer_.clear();
    if (endpoint_) endpoint_->forget(this);
    deleteLater();
  }

 private:
  void serve() {
    if (busy_ || !isOpen()) return;
    readAvailable();
    if (!isOpen()) return;
    QPointer<CopyDataConnection> self(this);
    deliverComplete();
    // A sender that gave up waiting has closed its side; what it sent before was delivered above.
    if (self && ended_ && isOpen() && !busy_) drop();
  }

  // Waits for more from the peer, within the deadline for a whole record.
  void watch() {
    if (!notifier_) {
      notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
      connect(notifier_, &QSocketNotifier::activated, this, [this] { serve(); });
    }
    notifier_->setEnabled(true);
    if (!deadline_.isActive() && endpoint_) deadline_.start(endpoint_->recordDeadlineMs_);
  }

  // Takes in what the peer has sent, until the socket is empty or, unless toTheEnd, until a whole
  // record is here: the record is then handled without another look at the socket first.
  void readAvailable(bool toTheEnd = false) {
    // Never hold more than one largest record: the rest waits in the socket until we get there.
    // What a gate asks for is judged, and taken off, long before that.
    const qsizetype limit = headerBytes + qsizetype(CopyDataServer::maxRecordBytes);
    char chunk[4096];
    while (!ended_ && buffer_.size() < limit && (toTheEnd || !hasRecord())) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        buffer_.append(chunk, qsizetype(n));
        continue;
      }
      if (n == 0) {
        ended_ = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      drop();
      return;
    }
  }

  // The record at the front of what the peer sent, once the peer is past the endpoint's gate; refused
  // while the gate stays shut.
  CopyDataRecord examine() {
    if (!gatePassed_) {
      CopyDataRecord shut;
      shut.status = CopyDataRecord::Status::refused;
      if (!endpoint_) return shut;
      const CopyDataGate gate = endpoint_->openGate(received());
      switch (gate.verdict) {
        case CopyDataGate::Verdict::incomplete:
          return {};
        case CopyDataGate::Verdict::elsewhere:
          elsewhere_ = true;
          return shut;
        case CopyDataGate::Verdict::refused:
          return shut;
        case CopyDataGate::Verdict::open:
          break;
      }
      // Judged once: what the gate let in stays in, whatever the endpoint decides later.
      buffer_.remove(0, qsizetype(gate.size));
      gatePassed_ = true;
    }
    return parseCopyDataRecord(received());
  }

  void deliverComplete() {
    while (isOpen() && (buffer_.size() >= headerBytes || !gatePassed_)) {
      CopyDataRecord record = examine();
      if (record.status == CopyDataRecord::Status::refused || !endpoint_) {
        if (elsewhere_) sendByte('N');
        drop();
        return;
      }
      if (record.status == CopyDataRecord::Status::incomplete) {
        // More of the record may already wait in the socket beyond what one read holds.
        readAvailable();
        if (!isOpen()) return;
        record = examine();
        if (record.status == CopyDataRecord::Status::refused) continue;
        if (record.status != CopyDataRecord::Status::whole) return;
      }
      const uint32_t dwData = record.dwData;
      const QByteArray bytes(record.bytes.data(), qsizetype(record.bytes.size()));
      buffer_.remove(0, qsizetype(record.size));

      // A copy of the handler: the handler may replace it or even destroy the endpoint.
      CopyDataServer::Handler handler = endpoint_->handler_;
      const bool once = endpoint_->answersOnce();
      // Found, before the handler runs: it may take long (a dialog), and the sender waits only so long
      // for its answer, but it must know at once that it reached us. A sender that is gone already
      // still has its record handled, as it has at the socket file.
      if (once) sendByte('Y');
      QPointer<CopyDataConnection> self(this);
      busy_ = true;
      if (notifier_) notifier_->setEnabled(false);
      deadline_.stop();
      const uint32_t result = handler ? handler(dwData, bytes) : 0;
      if (!self) return;  // deleted while the handler ran a loop of its own: touch nothing
      busy_ = false;
      if (!isOpen()) return;
      answer(result);
      if (!isOpen()) return;
      if (once) {
        drop();
        return;
      }
      // The next record has a deadline of its own, started once the peer has its answer.
      if (notifier_) {
        notifier_->setEnabled(true);
        deadline_.start(endpoint_ ? endpoint_->recordDeadlineMs_ : 0);
      }
    }
  }

  void sendByte(char byte) {
    while (::send(fd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EINTR) {
    }
  }

  void answer(uint32_t result) {
    const unsigned char out[4] = {static_cast<unsigned char>(result), static_cast<unsigned char>(result >> 8),
                                  static_cast<unsigned char>(result >> 16),
                                  static_cast<unsigned char>(result >> 24)};
    ssize_t n;
    do {
      n = ::send(fd_, out, sizeof out, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // A sender that stopped waiting is gone (EPIPE): nothing lost, unless it left more records, which
    // are still to be read. One that never reads its answers while sending more (a full buffer, or
    // half an answer) is not a sender of ours.
    const bool gone = n < 0 && errno == EPIPE;
    if (gone && !ended_) readAvailable(true);
    if (!isOpen()) return;
    if (n != ssize_t(sizeof out) && !(gone && ended_)) drop();
  }

  void closeSocket() {
    if (fd_ < 0) return;
    delete notifier_;  // before the descriptor goes, so the event loop never polls a stale one
    notifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
  }

  QPointer<CopyDataServer> endpoint_;
  int fd_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer deadline_;
  QElapsedTimer age_;
  QByteArray buffer_;
  bool busy_ = false;
  bool ended_ = false;
  bool gatePassed_ = false;
  bool elsewhere_ = false;
};

CopyDataServer::CopyDataServer(QObject* parent) : QObject(parent) {
  resumeAccepting_.setSingleShot(true);
  connect(&resumeAccepting_, &QTimer::timeout, this, [this] {
    if (listenNotifier_) listenNotifier_->setEnabled(true);
  });
}

CopyDataServer::~CopyDataServer() {
  stopServing();
  // A connection whose handler is running right now (the endpoint was destroyed from inside it) must
  // outlive this destructor; it notices the missing endpoint and closes once the handler returns.
  const QList<CopyDataConnection*> connections = std::exchange(connections_, {});
  for (CopyDataConnection* c : connections) {
    if (c->isBusy()) {
      c->setParent(nullptr);
      c->deleteLater();
    } else {
      delete c;
    }
  }
}

CopyDataGate CopyDataServer::openGate(std::string_view) const {
  return {CopyDataGate::Verdict::open, 0};
}

void CopyDataServer::serve(int listenFd) {
  stopServing();
  listenFd_ = listenFd;
  listenNotifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
  connect(listenNotifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
}

void CopyDataServer::stopServing() {
  if (listenFd_ < 0) return;
  resumeAccepting_.stop();
  delete listenNotifier_;
  listenNotifier_ = nullptr;
  ::close(listenFd_);
  listenFd_ = -1;
}

CopyDataEndpoint::CopyDataEndpoint(QObject* parent) : CopyDataServer(parent), peerUid_(::geteuid()) {}

CopyDataEndpoint::~CopyDataEndpoint() {
  unregister();
}

bool CopyDataEndpoint::admits(int fd) const {
  return peerIs(fd, peerUid_);
}

bool CopyDataEndpoint::setTitle(const QString& title) {
  const std::string bytes = toCp1252(title);
  return setTitle(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

bool CopyDataEndpoint::setTitle(const QByteArray& title) {
  if (isListening() && title == title_) return true;
  unregister();
  title_ = title;
  error_.clear();

  std::string error;
  const std::string path = copyDataSocketPath(std::string_view(title.constData(), size_t(title.size())), error);
  if (path.empty()) {
    error_ = QString::fromStdString(error);
    return false;
  }
  return listenAt(path);
}

bool CopyDataEndpoint::listenAt(const std::string& path) {
  const auto fail = [&](int fd) {
    error_ = QString::fromStdString(path + ": " + systemErrorText(errno));
    if (fd >= 0) ::close(fd);
    return false;
  };
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(-1);
  socklen_t length = 0;
  const sockaddr_un address = addressOf(path, length);
  int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length);
  if (bound != 0 && errno == EADDRINUSE && isStale(path)) {
    // Left behind by a menu that did not end normally. Only one menu runs (the single-instance
    // lock), and only our own user can write into the folder, so nobody else's file is removed.
    ::unlink(path.c_str());
    bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length);
  }
  // A deep queue: senders that find every place taken wait there, records and all, instead of being
  // refused; the kernel caps it at its own limit.
  if (bound != 0 || ::listen(fd, SOMAXCONN) != 0) return fail(fd);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    pathInode_ = info.st_ino;
    pathDevice_ = info.st_dev;
  }
  path_ = path;
  serve(fd);
  return true;
}

void CopyDataEndpoint::unregister() {
  if (!isListening()) return;
  stopServing();
  // Only our own file: another endpoint may have taken the name since.
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0 && info.st_ino == pathInode_ && info.st_dev == pathDevice_) {
    ::unlink(path_.c_str());
  }
  path_.clear();
}

void CopyDataServer::forget(CopyDataConnection* connection) {
  // A place is free: whoever waits in the queue may come in.
  if (connections_.removeOne(connection) && listenNotifier_) {
    resumeAccepting_.stop();
    listenNotifier_->setEnabled(true);
  }
}

bool CopyDataServer::makeRoom() {
  // A peer waits from its connect: until its record is whole, every moment since is its own.
  std::vector<Waiter> waiters;
  for (;;) {
    waiters.clear();
    for (CopyDataConnection* c : connections_) waiters.push_back({c->ageMs(), c->hasRecord()});
    const std::optional<std::size_t> chosen = longestWaiter(waiters, displaceAfterMs);
    if (!chosen) return false;
    CopyDataConnection* c = connections_[qsizetype(*chosen)];
    // A last look before the peer loses its place: its record may have come in meanwhile, and then the
    // choice is made again without it.
    c->collect();
    if (!c->isOpen()) return true;
    if (c->hasRecord()) continue;
    c->drop();
    return true;
  }
}

void CopyDataServer::acceptPending() {
  for (;;) {
    if (openConnections() >= maxConnections && !makeRoom()) {
      // Every place is held by a sender or a peer that just came: the rest waits in the queue until a
      // place frees or the youngest waiting peer may be displaced.
      listenNotifier_->setEnabled(false);
      resumeAccepting_.start(displaceAfterMs);
      return;
    }
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE) {
        // Out of descriptors: the queue stays readable, so pause instead of spinning on it.
        listenNotifier_->setEnabled(false);
        resumeAccepting_.start(200);
      }
      return;  // EAGAIN: the queue is empty
    }
    if (!admits(fd)) {
      ::close(fd);
      continue;
    }
    QPointer<CopyDataServer> self(this);
    (new CopyDataConnection(this, fd))->start();
    // The handler may have destroyed the endpoint or taken it off its title.
    if (!self || listenFd_ < 0) return;
  }
}

}  // namespace platform

#include "copyData.moc"
