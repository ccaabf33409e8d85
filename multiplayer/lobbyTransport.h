#pragma once
#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiplayer/lobbyHandlers.h"

class QHostAddress;

// The lobby's lines on real sockets. Every peer runs a command server on the lobby port; a message is
// a new connection from the sender to the receiver's lobby port that carries one line (or a block) and
// is closed again, and nothing ever comes back on it. The command server serves each connection on a
// thread of its own (one that has served a connection waits a while to serve the next, as starting a
// thread costs more than a message) that only cuts lines and calls a handler; the handler runs the pure message code
// under the lobby's lock and hands what the window must do to the UI thread through one ordered queue.
//
// Anyone on the LAN can connect, so nothing a peer does can make us grow without bound: a line is
// capped (kMaxLineBytes), the connections served at once are capped, a connection is served only once
// it has sent something, one that then falls silent for a while is closed, one that keeps us waiting
// too long in all is closed however it trickles, and a connect attempt gives up after a few seconds.
// A real sender writes its message at once after connecting, so when every place is taken, the
// connection that has kept us waiting longest since its last byte is the one that holds a place for
// nothing: it gives way to the newcomer.
namespace lobby {

inline constexpr int kConnectTimeoutMs = 3000;
inline constexpr int kIdleTimeoutMs = 5000;
// A sender's connect and its write each end after kConnectTimeoutMs, so a real message never keeps us
// waiting this long; a peer that trickles a byte now and then to dodge the idle time-out does.
inline constexpr int kMaxWaitMs = 10000;
inline constexpr int kMaxConnections = 64;
inline constexpr int kUiTickMs = 15;

// ---- Addresses ----

// The dotted IPv4 text of an address, an IPv4-mapped IPv6 address unwrapped ("::ffff:a.b.c.d" gives
// "a.b.c.d"); empty for anything that is not IPv4. Peers are told apart by this text alone.
std::string plainAddress(const QHostAddress& address);
// The machine's own address: the first IPv4 address, not a loopback one, of an interface that is up;
// "127.0.0.1" when there is none.
std::string readOwnIp();

// Where our lobby sockets live. Every peer listens on the same port, so the port of our server is also
// the port every message goes to. Tests give each peer a loopback address of its own (127.0.0.2,
// 127.0.0.3, ...) so that, as on a LAN, each is known by its address; empty means every IPv4 address
// for a server and the system's choice for a send.
struct Endpoint {
  int port = kDefaultPort;
  std::string localAddress;
  int connectTimeoutMs = kConnectTimeoutMs;
};

// ---- Logging what peers cause ----

// A send to a peer, or an answer to one, fails as often as the peer likes: one that floods us with
// lines it wants answered and never listens would have an entry written per line, and each entry
// rewrites the log. So each code gets at most kPeerLogEntries entries within kPeerLogWindowMs; the
// ones left out are counted in the next entry of that code that is written.
inline constexpr int kPeerLogEntries = 5;
inline constexpr int kPeerLogWindowMs = 10000;

class LogBudget {
 public:
  explicit LogBudget(int entries = kPeerLogEntries, int windowMs = kPeerLogWindowMs)
      : entries_(entries), windowMs_(windowMs) {}
  // Whether an entry of `code` may be written at `nowMs`, and if so how many of its entries were left
  // out since the last one written.
  std::optional<int> take(std::string_view code, std::int64_t nowMs);

 private:
  struct Code {
    std::deque<std::int64_t> written;  // within the window, oldest first
    int leftOut = 0;
  };
  int entries_;
  int windowMs_;
  std::map<std::string, Code, std::less<>> codes_;  // one per code, and there are a dozen codes
};

// Logs the coded text and the error text within one budget for the whole program.
void logPeerFailure(std::string_view code, std::string_view errorText);

// ---- Sending ----
//
// Each address gets a connection of its own, opened, written and closed one after the other. On the
// UI thread the connect attempt waits in a local event loop, so the window keeps painting and its
// timers keep running (a timer may send in turn); elsewhere it simply blocks. Either way the attempt
// ends after the endpoint's connect time-out. Failures are logged with each mode's own code, or given
// up silently where a peer that has gone is no fault of ours; nothing is retried.

// Where a send failed: the destination could not be set, the connection could not be opened, or the
// bytes could not be written. Each mode decides which of these it logs, and under which code.
enum class SendStep { prepare, connect, write };

struct SendFailure {
  SendStep step;
  std::string text;
};

// A mode's log codes by the step that failed; an empty code: given up silently.
struct SendCodes {
  std::string_view prepare;
  std::string_view connect;
  std::string_view write;
  constexpr std::string_view forStep(SendStep s) const {
    return s == SendStep::prepare ? prepare : s == SendStep::connect ? connect : write;
  }
};
SendCodes codesFor(Delivery mode);

// One connection to `address` on the endpoint's port that carries `bytes` and is closed again;
// nothing is logged. Blocks for at most the endpoint's connect time-out (twice: connect, then write).
// With awaitReceiver, our side is ended and the receiver's end awaited (once more at most the time-out):
// a receiver ends its side once it has handled the whole message, so the sender's next connection can
// never be served beside this one, on another of the receiver's threads, and overtake it.
std::optional<SendFailure> transmit(const Endpoint& ep, std::string_view address, const std::string& bytes,
                                    bool awaitReceiver = false);
// Logs a failure under the code its step has in `codes`, within the peers' log budget.
void logSendFailure(const SendFailure& f, const SendCodes& codes);

// One line to one address: a connection that cannot be opened is given up silently.
bool sendToPeer(const Endpoint& ep, std::string_view address, std::string_view line);
// Several lines on one connection to one address.
bool sendLinesToPeer(const Endpoint& ep, std::string_view address, const std::vector<std::string>& lines);
// One line to each address in order; one that cannot be reached is skipped silently.
void sendToClients(const Endpoint& ep, const std::vector<std::string>& addresses, std::string_view line);
// As sendToClients, for a line that came from one client and goes on to the others.
void forwardToClients(const Endpoint& ep, const std::vector<std::string>& addresses, std::string_view line);
// A block of lines on one connection per address, in the order given.
void sendLinesToAll(const Endpoint& ep, const std::vector<std::string>& addresses,
                    const std::vector<std::string>& lines);
// A joiner's line to the host it asks.
bool sendToHost(const Endpoint& ep, std::string_view address, std::string_view line);

// What the handlers asked for, in order, each by its mode. A single-line mode given several lines
// sends each line as a message of its own.
void deliver(const Endpoint& ep, const Outgoing& out);
void deliver(const Endpoint& ep, const std::vector<Outgoing>& out);

// ---- Serving ----

// Called on a connection thread for each line, in the order of the connection's lines, with the
// sender's plain address. It must not touch a widget or the settings file.
using LineHandler = std::function<void(const std::string& sender, const std::string& line)>;

struct ServerBounds {
  int maxConnections = kMaxConnections;
  int idleMs = kIdleTimeoutMs;
  // The time a connection may keep us waiting for its bytes in all (the time its lines take to be
  // handled is not counted).
  int maxWaitMs = kMaxWaitMs;
};

class CommandListener;

class CommandServer {
 public:
  explicit CommandServer(LineHandler handler, ServerBounds bounds = {});
  ~CommandServer();
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

  // Listens on the endpoint's port (and address); accepting runs on the calling thread's event loop.
  // False with the socket layer's text in `error` when the port cannot be taken.
  bool start(const Endpoint& ep, std::string* error = nullptr);
  // Stops listening, ends every open connection and waits for their threads (a handler that is
  // sending may take up to its connect time-out).
  void stop();
  bool listening() const;
  // The port listened on (the system's choice when started on 0).
  int port() const;
  // Connections held now: being served, or waiting for a thread.
  int activeConnections() const;
  // Connections served to their end since the server was made.
  long connectionsServed() const;

 private:
  std::unique_ptr<CommandListener> listener_;
};

// ---- One lobby's shared state ----

// A value reached from several threads, always under its lock. Each use holds the lock for one short
// function; never send or wait inside it.
template <class T>
class Guarded {
 public:
  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(value_);
  }
  T snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

// The effects of every line, of every connection, in the order the lines were handled. Connection
// threads append, the UI thread drains. One queue for every kind of effect: a slot filled, then a
// chat line about it, must never be shown the other way round.
class EffectQueue {
 public:
  void push(std::vector<UiEffect> effects);
  std::vector<UiEffect> takeAll();
  // Applies every queued effect in order. A drain started while one is running (the handler sent a
  // message and the UI thread's local event loop ticked again) does nothing, so an older effect is
  // never overtaken by a newer one. False when it did nothing for that reason.
  bool drain(const std::function<void(const UiEffect&)>& apply);

 private:
  std::mutex mutex_;
  std::vector<UiEffect> queue_;
  std::atomic<bool> draining_{false};
};

// Drains a queue on the UI thread's timer (every kUiTickMs).
class EffectPump : public QObject {
  Q_OBJECT
 public:
  EffectPump(EffectQueue& queue, std::function<void(const UiEffect&)> apply, QObject* parent = nullptr);
  void start() { timer_.start(); }
  void stop() { timer_.stop(); }
  void drainNow() { queue_.drain(apply_); }

 private:
  EffectQueue& queue_;
  std::function<void(const UiEffect&)> apply_;
  QTimer timer_;
};

class Outbox;

// The lobby window's line handler: under the lobby's lock, the line is handled, the new state kept,
// its effects queued and its answers posted to the outbox, so the queues hold them in the order the
// state went through them; the outbox sends them, and a peer that is slow to reach never holds up the
// connection being served, the other connections or the UI thread.
LineHandler lobbyLineHandler(Guarded<LobbyState>& lobby, EffectQueue& effects, HostContext host, Endpoint ep,
                             Outbox& outbox);
// The session list's: the joiner's state and effects the same way (a joiner sends no answers).
LineHandler joinerLineHandler(Guarded<JoinerState>& joiner, EffectQueue& effects);

}  // namespace lobby
