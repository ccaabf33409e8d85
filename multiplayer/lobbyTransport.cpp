#include "multiplayer/lobbyTransport.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <deque>
#include <optional>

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

// ---- Sending ----

namespace {

bool onUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Where a send failed: the destination could not be set, the connection could not be opened, or the
// bytes could not be written. Each mode decides which of these it logs, and under which code.
enum class Step { prepare, connect, write };

struct Failure {
  Step step;
  std::string text;
};

std::string socketText(const QAbstractSocket& socket) {
  return socket.errorString().toStdString();
}

bool waitConnected(QTcpSocket& socket, int timeoutMs) {
  if (!onUiThread()) return socket.waitForConnected(timeoutMs);
  // The window keeps being served while we wait; a local loop ends on success, failure or time-out.
  QEventLoop loop;
  QTimer timeout;
  timeout.setSingleShot(true);
  timeout.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
  QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
  timeout.start(timeoutMs);
  if (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState) {
    loop.exec();
  }
  return socket.state() == QAbstractSocket::ConnectedState;
}

std::optional<Failure> transmit(const Endpoint& ep, std::string_view address, const std::string& bytes) {
  QHostAddress destination;
  if (!destination.setAddress(QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size()))) ||
      destination.protocol() != QAbstractSocket::IPv4Protocol) {
    return Failure{Step::prepare, "Invalid IPv4 address: " + std::string(address)};
  }
  QTcpSocket socket;
  // Peers of a lobby are on the same network: a proxy of the desktop's settings (or of http_proxy)
  // could not reach them, and asking the system for one costs a thread of its own for every line.
  socket.setProxy(QNetworkProxy::NoProxy);
  if (!ep.localAddress.empty() && !socket.bind(QHostAddress(QString::fromStdString(ep.localAddress)), 0)) {
    return Failure{Step::prepare, socketText(socket)};
  }
  socket.connectToHost(destination, static_cast<quint16>(ep.port));
  if (!waitConnected(socket, ep.connectTimeoutMs)) {
    std::string text = socket.state() == QAbstractSocket::UnconnectedState ? socketText(socket)
                                                                           : "Connection timed out";
    socket.abort();
    return Failure{Step::connect, text};
  }
  // A line or a block fits the socket's buffer at once; the wait is only for a peer that stalls.
  if (socket.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    std::string text = socketText(socket);
    socket.abort();
    return Failure{Step::write, text};
  }
  QElapsedTimer clock;
  clock.start();
  while (socket.bytesToWrite() > 0) {
    const int left = ep.connectTimeoutMs - static_cast<int>(clock.elapsed());
    if (left <= 0 || !socket.waitForBytesWritten(left)) {
      std::string text = socketText(socket);
      socket.abort();
      return Failure{Step::write, text};
    }
  }
  socket.disconnectFromHost();
  if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(ep.connectTimeoutMs);
  return std::nullopt;
}

// One send, its failure logged as `codes` says for its step (an empty text: given up silently).
struct Codes {
  std::string_view prepare;
  std::string_view connect;
  std::string_view write;
};

bool sendLogged(const Endpoint& ep, std::string_view address, const std::string& bytes, const Codes& codes) {
  const std::optional<Failure> f = transmit(ep, address, bytes);
  if (!f) return true;
  const std::string_view code = f->step == Step::prepare ? codes.prepare
                                : f->step == Step::connect ? codes.connect
                                                           : codes.write;
  if (!code.empty()) settings::errorLog(code, f->text);
  return false;
}

constexpr Codes peerCodes{settings::err::setPeerDestination152, {}, settings::err::sendToPeer148};
constexpr Codes linesCodes{settings::err::prepareMultiLine153, settings::err::writeMultiLine154,
                           settings::err::writeMultiLine154};
// A row that cannot be reached is a client that has gone; only a write that fails is worth a line.
constexpr Codes clientsCodes{{}, {}, settings::err::sendToAll147};
constexpr Codes forwardCodes{settings::err::forwardToClients155, settings::err::forwardToClients155,
                             settings::err::forwardToClients155};
constexpr Codes hostCodes{settings::err::sendToHost150, settings::err::sendToHost150, settings::err::sendToHost150};

}  // namespace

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
constexpr int kListenBacklog = 256;

// One accepted connection, served on its own thread: the socket is made here from the descriptor, so
// it belongs to this thread alone, and the thread does nothing but cut lines and call the handler.
class Connection : public QThread {
 public:
  Connection(qintptr descriptor, const LineHandler& handler, int idleMs, std::atomic<int>& active)
      : descriptor_(descriptor), handler_(handler), idleMs_(idleMs), active_(active) {}
  void requestStop() { stopping_ = true; }
  // Whether the thread is through with this object, so that it may be deleted. Qt says so through a
  // lock of its own that the thread checker cannot see; our flag, set last, says it visibly.
  bool finished() const { return done_.load(std::memory_order_acquire) && isFinished(); }
  void join() {
    wait();
    done_.load(std::memory_order_acquire);
  }

 protected:
  void run() override {
    serve();
    --active_;
    done_.store(true, std::memory_order_release);
  }

 private:
  void serve() {
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(descriptor_)) {
      ::close(static_cast<int>(descriptor_));
      return;
    }
    const std::string sender = plainAddress(socket.peerAddress());
    LineSplitter splitter;
    std::vector<std::string> lines;
    QElapsedTimer idle;
    idle.start();
    while (!stopping_) {
      if (socket.bytesAvailable() == 0) socket.waitForReadyRead(kStopCheckMs);
      const QByteArray bytes = socket.readAll();
      if (!bytes.isEmpty()) {
        idle.restart();
        const bool ok = splitter.feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), lines);
        for (const std::string& line : lines) {
          if (stopping_) break;
          handler_(sender, line);
        }
        lines.clear();
        if (!ok) break;
        continue;
      }
      if (socket.state() != QAbstractSocket::ConnectedState) break;
      if (idle.elapsed() >= idleMs_) break;
    }
    socket.abort();
  }

  const qintptr descriptor_;
  const LineHandler& handler_;
  const int idleMs_;
  std::atomic<int>& active_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> done_{false};
};

}  // namespace

class CommandListener : public QTcpServer {
 public:
  CommandListener(LineHandler handler, ServerBounds bounds) : handler_(std::move(handler)), bounds_(bounds) {}
  ~CommandListener() override { shutDown(); }

  void shutDown() {
    close();
    for (const qintptr d : waiting_) ::close(static_cast<int>(d));
    waiting_.clear();
    for (Connection* c : connections_) c->requestStop();
    for (Connection* c : connections_) {
      c->join();
      delete c;
    }
    connections_.clear();
  }
  int active() const { return active_.load(); }

 protected:
  void incomingConnection(qintptr descriptor) override {
    reapFinished();
    if (active_.load() >= bounds_.maxConnections || !waiting_.empty()) {
      // Past the cap a connection waits for a place, unread: no thread, no buffer. Closing it instead
      // would lose a line its sender believes delivered. While any wait, we stop accepting, so that
      // further senders wait in the kernel's queue; Qt hands over what it has accepted already.
      waiting_.push_back(descriptor);
      pauseAccepting();
      return;
    }
    serve(descriptor);
  }

 private:
  void serve(qintptr descriptor) {
    ++active_;
    auto* c = new Connection(descriptor, handler_, bounds_.idleMs, active_);
    connections_.push_back(c);
    // Each place that frees lets the longest-waiting connection in.
    connect(c, &QThread::finished, this, [this] { admitWaiting(); }, Qt::QueuedConnection);
    c->start();
  }

  void admitWaiting() {
    reapFinished();
    while (!waiting_.empty() && active_.load() < bounds_.maxConnections) {
      const qintptr next = waiting_.front();
      waiting_.pop_front();
      serve(next);
    }
    if (waiting_.empty() && isListening()) resumeAccepting();
  }

  void reapFinished() {
    std::erase_if(connections_, [](Connection* c) {
      if (!c->finished()) return false;
      c->join();
      delete c;
      return true;
    });
  }

  const LineHandler handler_;
  const ServerBounds bounds_;
  std::atomic<int> active_{0};
  std::vector<Connection*> connections_;  // only touched on the listening thread
  std::deque<qintptr> waiting_;           // accepted past the cap, oldest first; the same thread
};

CommandServer::CommandServer(LineHandler handler, ServerBounds bounds)
    : listener_(std::make_unique<CommandListener>(std::move(handler), bounds)) {}

CommandServer::~CommandServer() {
  stop();
}

bool CommandServer::start(const Endpoint& ep, std::string* error) {
  const QHostAddress address =
      ep.localAddress.empty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QString::fromStdString(ep.localAddress));
  listener_->setProxy(QNetworkProxy::NoProxy);
  // Every line comes on a connection of its own, and the UI thread accepts them between its other
  // work: a burst from a full lobby outgrows Qt's queue of 50, the kernel then drops connection
  // requests, and each dropped one costs the sender a second's retry, past its connect time-out.
  listener_->setListenBacklogSize(kListenBacklog);
  if (listener_->listen(address, static_cast<quint16>(ep.port))) return true;
  if (error) *error = listener_->errorString().toStdString();
  return false;
}

void CommandServer::stop() {
  listener_->shutDown();
}

bool CommandServer::listening() const {
  return listener_->isListening();
}

int CommandServer::port() const {
  return listener_->serverPort();
}

int CommandServer::activeConnections() const {
  return listener_->active();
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

LineHandler lobbyLineHandler(Guarded<LobbyState>& lobby, EffectQueue& effects, HostContext host, Endpoint ep) {
  return [&lobby, &effects, host = std::move(host), ep](const std::string& sender, const std::string& line) {
    std::vector<Outgoing> send = lobby.with([&](LobbyState& state) {
      Reaction r = handleLobbyLine(state, host, sender, line);
      state = std::move(r.state);
      // Queued under the lobby's lock, so the queue's order is the order the state went through.
      effects.push(std::move(r.ui));
      return std::move(r.send);
    });
    deliver(ep, send);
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
