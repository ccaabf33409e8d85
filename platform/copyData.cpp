#include "copyData.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/copyDataSend.h"
#include "platform/cp1252.h"
#include "platform/fileOps.h"

namespace platform {

namespace {

constexpr int headerBytes = 8;

uint32_t le32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The abstract namespace has no file permissions: anyone on the machine could connect, so the kernel's
// word on who is calling decides.
bool peerIsOurUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof credentials && credentials.uid == ::geteuid();
}

}  // namespace

// One accepted peer. Records are delivered strictly one after another: while the handler runs (it may
// pause, or run a modal dialog with its own event loop), this connection reads nothing further.
class CopyDataConnection : public QObject {
 public:
  CopyDataConnection(CopyDataEndpoint* endpoint, int fd) : QObject(endpoint), endpoint_(endpoint), fd_(fd) {
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { onReadable(); });
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] {
      if (!busy_) drop();
    });
    idle_.start(endpoint->idleTimeoutMs_);
  }

  ~CopyDataConnection() override { closeSocket(); }

  bool isOpen() const { return fd_ >= 0; }
  bool isBusy() const { return busy_; }

 private:
  void onReadable() {
    if (busy_ || fd_ < 0) return;
    bool ended = false;
    // Never hold more than one largest record: the rest waits in the socket until we get there.
    const qsizetype limit = headerBytes + qsizetype(CopyDataEndpoint::maxRecordBytes);
    char chunk[4096];
    while (buffer_.size() < limit) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        buffer_.append(chunk, qsizetype(n));
        continue;
      }
      if (n == 0) {
        ended = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      drop();
      return;
    }
    if (endpoint_) idle_.start(endpoint_->idleTimeoutMs_);
    deliverComplete();
    // A sender that gave up waiting has closed its side; what it sent before was delivered above.
    if (ended && isOpen()) drop();
  }

  void deliverComplete() {
    while (isOpen() && buffer_.size() >= headerBytes) {
      const uint32_t dwData = le32(buffer_.constData());
      const uint32_t cbData = le32(buffer_.constData() + 4);
      if (cbData > CopyDataEndpoint::maxRecordBytes || !endpoint_) {
        drop();
        return;
      }
      if (buffer_.size() < headerBytes + qsizetype(cbData)) return;
      const QByteArray bytes = buffer_.mid(headerBytes, cbData);
      buffer_.remove(0, headerBytes + qsizetype(cbData));

      // A copy of the handler: the handler may replace it or even destroy the endpoint.
      CopyDataEndpoint::Handler handler = endpoint_->handler_;
      QPointer<CopyDataConnection> self(this);
      busy_ = true;
      notifier_->setEnabled(false);
      idle_.stop();
      const uint32_t result = handler ? handler(dwData, bytes) : 0;
      if (!self) return;  // deleted while the handler ran a loop of its own: touch nothing
      busy_ = false;
      if (!isOpen()) return;
      answer(result);
      if (!isOpen()) return;
      notifier_->setEnabled(true);
      idle_.start(endpoint_ ? endpoint_->idleTimeoutMs_ : 0);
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
    // A sender that stopped waiting is gone (EPIPE): nothing lost. One that never reads its answers
    // while sending more (a full buffer, or half an answer) is not a sender of ours.
    if (n != ssize_t(sizeof out)) drop();
  }

  void closeSocket() {
    if (fd_ < 0) return;
    delete notifier_;  // before the descriptor goes, so the event loop never polls a stale one
    notifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
  }

  void drop() {
    idle_.stop();
    closeSocket();
    buffer_.clear();
    deleteLater();
  }

  QPointer<CopyDataEndpoint> endpoint_;
  int fd_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer idle_;
  QByteArray buffer_;
  bool busy_ = false;
};

CopyDataEndpoint::CopyDataEndpoint(QObject* parent) : QObject(parent) {}

CopyDataEndpoint::~CopyDataEndpoint() {
  unregister();
  // A connection whose handler is running right now (the endpoint was destroyed from inside it) must
  // outlive this destructor; it notices the missing endpoint and closes once the handler returns.
  for (CopyDataConnection* c : findChildren<CopyDataConnection*>(Qt::FindDirectChildrenOnly)) {
    if (c->isBusy()) {
      c->setParent(nullptr);
      c->deleteLater();
    }
  }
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

  const std::string name = copyDataSocketName(std::string_view(title.constData(), size_t(title.size())));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = QString::fromStdString(systemErrorText(errno));
    return false;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.data(), name.size());
  const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      ::listen(fd, maxConnections) != 0) {
    error_ = QString::fromStdString(systemErrorText(errno));
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  listenNotifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
  connect(listenNotifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
  return true;
}

void CopyDataEndpoint::unregister() {
  if (listenFd_ < 0) return;
  delete listenNotifier_;
  listenNotifier_ = nullptr;
  ::close(listenFd_);
  listenFd_ = -1;
}

int CopyDataEndpoint::openConnections() const {
  int n = 0;
  for (const CopyDataConnection* c : findChildren<CopyDataConnection*>(Qt::FindDirectChildrenOnly)) {
    if (c->isOpen()) ++n;
  }
  return n;
}

void CopyDataEndpoint::acceptPending() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE) {
        // Out of descriptors: the queue stays readable, so pause instead of spinning on it.
        listenNotifier_->setEnabled(false);
        QTimer::singleShot(200, listenNotifier_, [n = listenNotifier_] { n->setEnabled(true); });
      }
      return;  // EAGAIN: the queue is empty
    }
    if (!peerIsOurUser(fd) || openConnections() >= maxConnections) {
      ::close(fd);
      continue;
    }
    new CopyDataConnection(this, fd);
  }
}

}  // namespace platform
