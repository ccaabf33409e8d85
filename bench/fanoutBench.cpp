// A full lobby under load on loopback: seven seated members chat into the host at RATE lines a second
// in all, and the host forwards each line to the other six, all through the lobby's own outboxes,
// command servers and line handler. Every peer has a loopback address of its own (host 127.0.0.9,
// members 127.0.0.2 to 127.0.0.8), as on a LAN; nothing leaves the machine and nothing is broadcast.
//
//   fanoutBench [SECONDS] [RATE]     (600 and 10000 by default)
//
// Each line carries its member, its number and the moment it was posted. The host's effects are
// drained every 15 ms, as its window's timer does; a line is shown when its chat effect is drained.
// Printed: lines posted, shown on the host and forwarded, lines lost (a number missing at the host, or
// at a member from another member), lines out of order, the delay from posting to showing on the
// host (median, 99th percentile, largest, and how many over 100 ms), the host's connections served and
// the host's ports left waiting out their close (TIME-WAIT). The exit status is 0 only when nothing
// was lost and every line was shown within 100 ms.
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/lanBench.h"

using namespace lobby;
using namespace lanbench;

namespace {

constexpr int kShowBoundMs = 100;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// "m<member> <number> <posted ns>", the text after "name: ".
struct Tag {
  int member = -1;
  long number = -1;
  std::int64_t postedNs = 0;
};

Tag parseTag(const std::string& chat) {
  Tag t;
  const size_t m = chat.find(": m");
  if (m == std::string::npos) return t;
  long long posted = 0;
  if (std::sscanf(chat.c_str() + m + 3, "%d %ld %lld", &t.member, &t.number, &posted) != 3) return Tag{};
  t.postedNs = posted;
  return t;
}

// For each origin, the next number expected: lost and out-of-order lines counted as they arrive.
struct Sequence {
  std::vector<long> next = std::vector<long>(kClients, 0);
  long lost = 0;
  long late = 0;  // a number below the next expected: came after a later one
  long seen = 0;
  void take(const Tag& t) {
    if (t.member < 0 || t.member >= kClients) return;
    ++seen;
    long& n = next[static_cast<size_t>(t.member)];
    if (t.number == n) {
      ++n;
    } else if (t.number > n) {
      lost += t.number - n;  // taken back if the missing ones come after all
      n = t.number + 1;
    } else {
      ++late;
      --lost;
    }
  }
  // Holes left behind and numbers never reached.
  long missingAtEnd(const std::vector<long>& posted, int except) const {
    long missing = lost;
    for (int i = 0; i < kClients; ++i) {
      if (i != except) missing += posted[static_cast<size_t>(i)] - next[static_cast<size_t>(i)];
    }
    return missing;
  }
};

// A command server started on a thread of its own with an event loop, as each machine's UI thread
// starts its own.
class Node {
 public:
  Node(const Endpoint& ep, LineHandler handler) {
    thread_.start();
    context_.moveToThread(&thread_);
    QMetaObject::invokeMethod(
        &context_,
        [&] {
          server_ = std::make_unique<CommandServer>(std::move(handler));
          std::string error;
          if (!server_->start(ep, &error)) {
            std::fprintf(stderr, "cannot listen on %s:%d: %s\n", ep.localAddress.c_str(), ep.port, error.c_str());
            std::exit(1);
          }
        },
        Qt::BlockingQueuedConnection);
  }
  ~Node() {
    QMetaObject::invokeMethod(&context_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  long served() const { return server_->connectionsServed(); }

 private:
  QThread thread_;
  QObject context_;
  std::unique_ptr<CommandServer> server_;
};

// Connections of ours waiting out their close, from the system's table of TCP sockets.
long timeWaits() {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  long n = 0;
  std::getline(in, line);
  while (std::getline(in, line)) {
    // sl local rem st ...: the state is the fourth field, 06 for TIME-WAIT.
    char st[8] = {};
    if (std::sscanf(line.c_str(), "%*s %*s %*s %7s", st) == 1 && std::string(st) == "06") ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  const int rate = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100000) : 10000;
  const int port = freePort(kHost);

  // The host's lobby: the host and seven seated members.
  Guarded<LobbyState> lobby;
  {
    LobbyState s = hostAlone();
    for (int i = 0; i < kClients; ++i) {
      // Appended, not prefixed: GCC 12 at -O3 takes a literal put before a temporary string for an
      // overlapping copy (a false -Wrestrict).
      std::string name = "m";
      name += std::to_string(i);
      setPlayer(s.rows[static_cast<size_t>(i + 1)], TInsertFormat{i + 1, name, 1, 1, 1, 1, 1, clientAddress(i)});
    }
    lobby.set(std::move(s));
  }
  EffectQueue effects;
  const Endpoint hostEp{port, kHost, kConnectTimeoutMs};
  auto hostOutbox = std::make_unique<Outbox>();
  auto host = std::make_unique<Node>(
      hostEp, lobbyLineHandler(lobby, effects, HostContext{menuVersion, [] { return false; }}, hostEp, *hostOutbox));

  // The members: each counts the forwards it gets, by origin.
  std::vector<Sequence> atMember(kClients);
  std::vector<std::mutex> memberLocks(kClients);
  std::vector<std::unique_ptr<Node>> members;
  std::vector<std::unique_ptr<Outbox>> memberOutboxes;
  for (int i = 0; i < kClients; ++i) {
    const Endpoint ep{port, clientAddress(i), kConnectTimeoutMs};
    members.push_back(std::make_unique<Node>(ep, [&, i](const std::string&, const std::string& line) {
      std::lock_guard<std::mutex> lock(memberLocks[static_cast<size_t>(i)]);
      atMember[static_cast<size_t>(i)].take(parseTag(line));
    }));
    memberOutboxes.push_back(std::make_unique<Outbox>());
  }

  // The host's window: its effects drained every 15 ms, each chat line timed from its posting.
  Sequence atHost;
  std::vector<double> delaysMs;
  delaysMs.reserve(static_cast<size_t>(std::min<long>(long(rate) * seconds, 20'000'000)));
  long overBound = 0;
  double worstMs = 0;
  std::atomic<bool> draining{true};
  std::thread window([&] {
    while (draining) {
      effects.drain([&](const UiEffect& e) {
        const auto* chat = std::get_if<ui::AddChatLine>(&e);
        if (!chat) return;
        const Tag t = parseTag(chat->line);
        atHost.take(t);
        const double ms = double(nowNs() - t.postedNs) / 1e6;
        worstMs = std::max(worstMs, ms);
        if (ms > kShowBoundMs) ++overBound;
        if (delaysMs.size() < delaysMs.capacity()) delaysMs.push_back(ms);
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(kUiTickMs));
    }
  });

  // The members' players: each posts its share of the rate, paced by the clock.
  std::vector<long> posted(kClients, 0);
  long peakTimeWaits = 0;
  std::atomic<bool> chatting{true};
  std::vector<std::thread> players;
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  for (int i = 0; i < kClients; ++i) {
    players.emplace_back([&, i] {
      const Endpoint ep{port, clientAddress(i), kConnectTimeoutMs};
      const double perSecond = double(rate) / kClients;
      long n = 0;
      while (chatting) {
        const auto due = start + std::chrono::nanoseconds(static_cast<long long>(double(n) * 1e9 / perSecond));
        if (due >= end) break;
        std::this_thread::sleep_until(due);
        const std::string line = "vx_chatMessage m" + std::to_string(i) + ": m" + std::to_string(i) + " " +
                                 std::to_string(n) + " " + std::to_string(nowNs());
        memberOutboxes[static_cast<size_t>(i)]->post(ep, Outgoing{Delivery::sendToPeer, {kHost}, {line}});
        ++n;
      }
      posted[static_cast<size_t>(i)] = n;
    });
  }
  // Progress once every ten seconds, so a long run shows how it goes.
  for (auto next = start + std::chrono::seconds(10); next < end; next += std::chrono::seconds(10)) {
    std::this_thread::sleep_until(next);
    peakTimeWaits = std::max(peakTimeWaits, timeWaits());
    std::fprintf(stderr, "%3ld s: host served %ld connections, %ld ports waiting out their close\n",
                 long(std::chrono::duration_cast<std::chrono::seconds>(next - start).count()), host->served(),
                 timeWaits());
  }
  for (std::thread& t : players) t.join();
  chatting = false;
  peakTimeWaits = std::max(peakTimeWaits, timeWaits());
  // Whatever is still on its way arrives within the outboxes' time-outs.
  for (auto& o : memberOutboxes) o->flush(kConnectTimeoutMs);
  hostOutbox->flush(kConnectTimeoutMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  draining = false;
  window.join();
  effects.drain([&](const UiEffect& e) {
    if (const auto* chat = std::get_if<ui::AddChatLine>(&e)) atHost.take(parseTag(chat->line));
  });

  long total = 0;
  for (long p : posted) total += p;
  const long lostAtHost = atHost.missingAtEnd(posted, -1);
  long forwarded = 0, lostForwards = 0, lateForwards = 0;
  for (int i = 0; i < kClients; ++i) {
    std::lock_guard<std::mutex> lock(memberLocks[static_cast<size_t>(i)]);
    forwarded += atMember[static_cast<size_t>(i)].seen;
    lostForwards += atMember[static_cast<size_t>(i)].missingAtEnd(posted, i);
    lateForwards += atMember[static_cast<size_t>(i)].late;
  }
  std::sort(delaysMs.begin(), delaysMs.end());
  auto at = [&](double q) {
    return delaysMs.empty() ? 0.0 : delaysMs[std::min(delaysMs.size() - 1, size_t(q * double(delaysMs.size())))];
  };
  std::printf("fan-out: %d lines/s from %d seated members for %d s, each forwarded to the other %d\n", rate,
              kClients, seconds, kClients - 1);
  std::printf("  posted %ld, shown on the host %ld, lost %ld, out of order %ld\n", total, atHost.seen, lostAtHost,
              atHost.late);
  std::printf("  forwards expected %ld, received %ld, lost %ld, out of order %ld\n", total * (kClients - 1),
              forwarded, lostForwards, lateForwards);
  std::printf("  shown on the host after (ms): median %.1f, 99%% %.1f, largest %.1f; over %d ms: %ld\n", at(0.5),
              at(0.99), worstMs, kShowBoundMs, overBound);
  std::printf("  host connections served %ld (%.0f a second); ports waiting out their close, at most %ld\n",
              host->served(), double(host->served()) / seconds, peakTimeWaits);
  members.clear();
  host.reset();
  const bool ok = lostAtHost == 0 && lostForwards == 0 && atHost.late == 0 && lateForwards == 0 && overBound == 0;
  std::printf("  %s\n", ok ? "ok" : "NOT MET");
  return ok ? 0 : 1;
}
