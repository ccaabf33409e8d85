// The lobby's lines on loopback, timed against bare POSIX sockets measured in the same run. Every peer
// has a loopback address of its own (host 127.0.0.9, clients 127.0.0.2 to 127.0.0.8), as on a LAN;
// nothing leaves the machine and nothing is broadcast.
//
//   lobbyBench message [ROUNDS]    one chat line: sendToPeer into the host's command server with the
//                                  lobby's own line handler, until its effect is queued; against a
//                                  bare connect + line + close into a bare accept loop that reads
//                                  each connection inline, and into one that reads each on a thread
//                                  of its own; and each half apart (a bare send into our server,
//                                  our send into the bare server)
//   lobbyBench transfer [ROUNDS]   the whole lobby to 7 clients (fullStateTransfer, delivered), until
//                                  every client has handled every line; against the same connections
//                                  and bytes on bare sockets
//   lobbyBench load [SECONDS] [RATE]
//                                  RATE lines a second (10000) from 7 senders, one connection each,
//                                  into the host, its effects drained by the 15 ms pump: lines served
//                                  a second, the longest gap between drains, and any stall over 100 ms
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/lanBench.h"

using namespace lobby;
using namespace lanbench;

namespace {

// ---- Bare sockets ----

sockaddr_in socketAddress(const std::string& ip, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
  return a;
}

// Connect from `local`, write the bytes, close: what one message needs at the least.
bool bareSend(const std::string& local, const std::string& to, int port, const std::string& bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Bound as ours are, so that neither runs short of ports when connections come fast.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in from = socketAddress(local, 0);
  sockaddr_in dest = socketAddress(to, port);
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
            ::connect(fd, reinterpret_cast<sockaddr*>(&dest), sizeof dest) == 0 &&
            ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok;
}

// A bare accept loop on one thread, reading each connection to its end and counting its lines:
// inline, on the accepting thread itself (the least a server can do), or on a thread started for
// that connection alone, as a bare server that keeps its accept loop free while it reads does.
class BareListener {
 public:
  enum class Serving { inlined, threadPerConnection };

  BareListener(const std::string& address, int port, Serving serving = Serving::inlined) : serving_(serving) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = socketAddress(address, port);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0) {
      std::perror("bare listener");
      std::exit(1);
    }
    thread_ = std::thread([this] { run(); });
  }
  ~BareListener() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
    // Connection threads end when their sender closes, which every sender here does at once.
    (void)spinUntil([this] { return connectionThreads_ == 0; });
  }
  std::atomic<long> lines{0};
  std::atomic<Clock::rep> lastLine{0};

 private:
  void run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      if (serving_ == Serving::inlined) {
        serve(c);
      } else {
        ++connectionThreads_;
        std::thread([this, c] {
          serve(c);
          --connectionThreads_;
        }).detach();
      }
    }
  }
  void serve(int c) {
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(c, buffer, sizeof buffer);
      if (n <= 0) break;
      const long found = std::count(buffer, buffer + n, '\n');
      if (found) {
        lines += found;
        lastLine = Clock::now().time_since_epoch().count();
      }
    }
    ::close(c);
  }
  Serving serving_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> connectionThreads_{0};
  std::thread thread_;
};

// ---- One message ----

int benchMessage(int rounds) {
  const int port = freePort(kHost);
  const int barePort = freePort(kHost);
  const int threadedPort = freePort(kHost);
  Peer host(hostAlone(), Endpoint{port, kHost, kConnectTimeoutMs});
  BareListener bare(kHost, barePort);
  BareListener threaded(kHost, threadedPort, BareListener::Serving::threadPerConnection);
  const Endpoint sender{port, clientAddress(0), kConnectTimeoutMs};
  const std::string line = buildLine(cmd::chatMessage, chatLine("joe", "hello there"));
  const std::string bytes = frameLine(line);

  // One way of sending a line into one server: true once the server has counted it, with the time
  // from the send to that count.
  using Send = std::function<void()>;
  struct Road {
    Send send;
    std::atomic<long>* lines;
    std::atomic<Clock::rep>* lastLine;
    bool ours;  // our server: its queued effect is taken off after each line
    std::vector<double> times;
    std::vector<double> returned;  // the send's own time
  };
  const Send ourSend = [&] { sendToPeer(sender, kHost, line); };
  const Send bareToOurs = [&] { bareSend(clientAddress(0), kHost, port, bytes); };
  const Send bareToBare = [&] { bareSend(clientAddress(0), kHost, barePort, bytes); };
  const Send bareToThreaded = [&] { bareSend(clientAddress(0), kHost, threadedPort, bytes); };
  const Send oursToBare = [&] { sendToPeer(Endpoint{barePort, clientAddress(0), kConnectTimeoutMs}, kHost, line); };
  enum { whole, wholeBare, wholeThreaded, receive, send, roads };
  Road road[roads] = {
      {ourSend, &host.lines, &host.lastLine, true, {}, {}},
      {bareToBare, &bare.lines, &bare.lastLine, false, {}, {}},
      {bareToThreaded, &threaded.lines, &threaded.lastLine, false, {}, {}},
      {bareToOurs, &host.lines, &host.lastLine, true, {}, {}},
      {oursToBare, &bare.lines, &bare.lastLine, false, {}, {}},
  };
  auto once = [&](Road& r, bool keep) {
    const long before = *r.lines;
    const auto t0 = Clock::now();
    r.send();
    const auto back = Clock::now();
    if (!spinUntil([&] { return *r.lines > before; })) return false;
    if (keep) {
      r.times.push_back(micros(t0, stampTime(*r.lastLine)));
      r.returned.push_back(micros(t0, back));
    }
    if (r.ours) host.effects.takeAll();
    return true;
  };
  for (int i = 0; i < 20; ++i) {
    for (Road& r : road) (void)once(r, false);
  }
  for (int i = 0; i < rounds; ++i) {
    // In rotating order, so load from elsewhere on the machine falls on all alike.
    for (int k = 0; k < roads; ++k) {
      if (!once(road[(i + k) % roads], true)) {
        std::fprintf(stderr, "a line did not arrive within 3 s\n");
        return 1;
      }
    }
  }
  const Stats o = stats(road[whole].times), b = stats(road[wholeBare].times), t = stats(road[wholeThreaded].times);
  const Stats in = stats(road[receive].times), out = stats(road[send].times);
  std::printf("one lobby message, %d rounds each in rotating order (median / p90, us)\n", rounds);
  std::printf("floors: a bare connect + line + close into a bare accept loop that reads inline (inline),\n"
              "        or on a thread started for each connection (threaded)\n");
  std::printf("%-34s %12s %12s %9s   %s\n", "", "ours", "floor", "ratio", "aim");
  printRow("sent -> queued (median), inline", o.median, b.median, "us", "");
  printRow("sent -> queued (median), threaded", o.median, t.median, "us", "");
  printRow("sent -> queued (p90), inline", o.p90, b.p90, "us", "");
  printRow("sent -> queued (p90), threaded", o.p90, t.p90, "us", "");
  printRow("sendToPeer returned, inline", stats(road[whole].returned).median, b.median, "us", "");
  printRow("receive: bare -> ours, inline", in.median, b.median, "us", "<= 1.2x");
  printRow("receive: bare -> ours, threaded", in.median, t.median, "us", "<= 1.2x");
  printRow("receive (p90), inline", in.p90, b.p90, "us", "");
  printRow("receive (p90), threaded", in.p90, t.p90, "us", "");
  printRow("send: ours -> bare, inline", out.median, b.median, "us", "");
  std::printf("the two floors: threaded / inline %.2fx (median)\n", b.median > 0 ? t.median / b.median : 0.0);
  return 0;
}

// ---- The whole lobby to seven clients ----

LobbyState hostWithClients() {
  LobbyState s = hostAlone();
  for (int i = 0; i < kClients; ++i) {
    setPlayer(s.rows[i + 1], TInsertFormat{i + 1, "player" + std::to_string(i + 1), i % 4, i % 3, 40, 50, 60,
                                           clientAddress(i)});
    s.rows[i + 1].ready = i % 2 == 0;
  }
  s.timeLimit = "10";
  s.scoreLimit = "25";
  return s;
}

LobbyState clientOf(int i) {
  LobbyState s;
  s.ownId = i + 2;
  s.ownIp = clientAddress(i);
  s.hostIp = kHost;
  s.sessionName = "office";
  return s;
}

long linesIn(const std::vector<Outgoing>& out) {
  long n = 0;
  for (const Outgoing& o : out) n += static_cast<long>(o.lines.size() * o.to.size());
  return n;
}

// The same connections and bytes as `deliver` makes of them, on bare sockets.
void bareDeliver(const std::vector<Outgoing>& out, int port) {
  for (const Outgoing& o : out) {
    const bool block = o.mode == Delivery::sendLinesToAll || o.mode == Delivery::sendLinesToPeer;
    for (const std::string& to : o.to) {
      if (block) {
        bareSend(kHost, to, port, frameLines(o.lines));
      } else {
        for (const std::string& l : o.lines) bareSend(kHost, to, port, frameLine(l));
      }
    }
  }
}

int benchTransfer(int rounds) {
  const int port = freePort(kHost);
  const int barePort = freePort(kHost);
  const LobbyState host = hostWithClients();
  const std::string requester = clientAddress(kClients - 1);
  const std::vector<Outgoing> out = fullStateTransfer(host, requester);
  const long expected = linesIn(out);
  long connections = 0;
  for (const Outgoing& o : out) {
    const bool block = o.mode == Delivery::sendLinesToAll || o.mode == Delivery::sendLinesToPeer;
    connections += static_cast<long>(o.to.size() * (block ? 1 : o.lines.size()));
  }

  std::vector<std::unique_ptr<Peer>> clients;
  std::vector<std::unique_ptr<BareListener>> bare;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<Peer>(clientOf(i), Endpoint{port, clientAddress(i), kConnectTimeoutMs}));
    bare.push_back(std::make_unique<BareListener>(clientAddress(i), barePort));
  }
  auto total = [](auto& peers) {
    long n = 0;
    for (auto& p : peers) n += p->lines;
    return n;
  };
  auto last = [](auto& peers) {
    Clock::rep t = 0;
    for (auto& p : peers) t = std::max(t, p->lastLine.load());
    return stampTime(t);
  };
  const Endpoint hostEp{port, kHost, kConnectTimeoutMs};
  std::vector<double> ours, base;
  // The host sends from a connection thread (the answer to the requester's line): a thread without
  // an event loop, as there.
  auto oursOnce = [&](bool keep) {
    const long before = total(clients);
    const auto t0 = Clock::now();
    std::thread([&] { deliver(hostEp, fullStateTransfer(host, requester)); }).join();
    if (!spinUntil([&] { return total(clients) >= before + expected; })) return false;
    if (keep) ours.push_back(micros(t0, last(clients)));
    for (auto& c : clients) c->effects.takeAll();
    return true;
  };
  auto baseOnce = [&](bool keep) {
    const long before = total(bare);
    const auto t0 = Clock::now();
    std::thread([&] { bareDeliver(fullStateTransfer(host, requester), barePort); }).join();
    if (!spinUntil([&] { return total(bare) >= before + expected; })) return false;
    if (keep) base.push_back(micros(t0, last(bare)));
    return true;
  };
  for (int i = 0; i < 5; ++i) oursOnce(false), baseOnce(false);
  for (int i = 0; i < rounds; ++i) {
    if (!oursOnce(true) || !baseOnce(true)) {
      std::fprintf(stderr, "the transfer did not arrive within 3 s\n");
      return 1;
    }
  }
  const Stats o = stats(ours), b = stats(base);
  std::printf("full state transfer to %d clients: %ld lines on %ld connections, %d rounds each (us)\n", kClients,
              expected, connections, rounds);
  std::printf("%-34s %12s %12s %9s   %s\n", "", "ours", "baseline", "ratio", "aim");
  printRow("start -> all handled (median)", o.median, b.median, "us", "");
  printRow("start -> all handled (p90)", o.p90, b.p90, "us", "");
  printRow("per connection (median)", o.median / connections, b.median / connections, "us", "");
  return 0;
}

// ---- Load ----

int benchLoad(int seconds, int rate) {
  const int port = freePort(kHost);
  // Senders that are not seated: every line is a chat line that is shown and goes on to nobody, so
  // what is measured is the serving, not the fan-out.
  Peer host(hostAlone(), Endpoint{port, kHost, kConnectTimeoutMs});
  std::vector<Clock::time_point> applied;
  applied.reserve(static_cast<size_t>(seconds) * static_cast<size_t>(rate) + 1024);
  long effectsApplied = 0;
  EffectPump pump(host.effects, [&](const UiEffect&) {
    ++effectsApplied;
    applied.push_back(Clock::now());
  });

  const long perSender = static_cast<long>(seconds) * rate / kClients;
  const auto interval = std::chrono::nanoseconds(1'000'000'000LL * kClients / rate);
  std::atomic<long> sent{0}, failed{0};
  std::atomic<int> running{kClients};
  const auto start = Clock::now() + std::chrono::milliseconds(50);
  const auto deadline = start + std::chrono::seconds(seconds) + std::chrono::seconds(5);
  std::vector<std::thread> senders;
  for (int k = 0; k < kClients; ++k) {
    senders.emplace_back([&, k] {
      const Endpoint ep{port, clientAddress(k), kConnectTimeoutMs};
      const std::string line = buildLine(cmd::chatMessage, chatLine("sender" + std::to_string(k), "a line of chat"));
      auto due = start + interval * k / kClients;
      for (long i = 0; i < perSender && Clock::now() < deadline; ++i, due += interval) {
        std::this_thread::sleep_until(due);
        if (sendToPeer(ep, kHost, line)) ++sent; else ++failed;
      }
      --running;
    });
  }
  const long expected = perSender * kClients;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if ((running == 0 && host.lines >= sent) || Clock::now() > deadline) QCoreApplication::quit();
  });
  pump.start();
  watch.start();
  QCoreApplication::exec();
  for (std::thread& t : senders) t.join();
  pump.drainNow();
  pump.stop();

  const auto firstLine = start;
  const auto lastLine = stampTime(host.lastLine);
  const double span = micros(firstLine, lastLine) / 1e6;
  double maxGapMs = 0;
  for (size_t i = 1; i < applied.size(); ++i) {
    maxGapMs = std::max(maxGapMs, micros(applied[i - 1], applied[i]) / 1000);
  }
  std::printf("load: %d lines/s asked from %d senders for %d s, one connection a line\n", rate, kClients, seconds);
  std::printf("  lines asked %ld, sent %ld, not sent %ld, served %ld, effects drained %ld\n", expected, sent.load(),
              failed.load(), host.lines.load(), effectsApplied);
  std::printf("  served %.0f lines/s (aim %d)\n", span > 0 ? host.lines / span : 0.0, rate);
  std::printf("  longest gap between drains %.1f ms (pump every %d ms); stall over 100 ms: %s\n", maxGapMs, kUiTickMs,
              maxGapMs > 100 ? "yes" : "no");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string what = argc > 1 ? argv[1] : "";
  auto arg = [&](int i, int fallback) { return argc > i ? std::max(1, std::atoi(argv[i])) : fallback; };
  if (what == "message") return benchMessage(arg(2, 500));
  if (what == "transfer") return benchTransfer(arg(2, 200));
  if (what == "load") return benchLoad(std::min(arg(2, 3), 30), std::min(arg(3, 10000), 50000));
  std::fprintf(stderr, "usage: lobbyBench message [ROUNDS] | transfer [ROUNDS] | load [SECONDS] [RATE]\n");
  return 2;
}
