// Finding and joining a session on loopback, timed against the waits the protocol itself prescribes,
// measured in the same run. Hosts have loopback addresses of their own; the discovery request goes to
// their unicast addresses, never to a broadcast address.
//
//   joinBench discovery [ROUNDS]   7 hosts (127.0.0.2 to .8) answer; the collection must end within
//                                  5 % of the bound: the last reply + 14 silent receives of 25 ms
//   joinBench join [ROUNDS]        Join pressed in the session list to the hand-over to the lobby,
//                                  against the entry's own waits: the list's 15 ms tick, 1 + 1 ms, and
//                                  5 ms for each id poll actually taken
//   joinBench rows [ROUNDS]        the session list's own work per row, shown on the offscreen display,
//                                  for 7, 30, 100 and 128 replies at once against 7: linear or better
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>

#include "bench/lanBench.h"
#include "multiplayer/lobbyDiscovery.h"
#include "multiplayer/multiplayer_sessionList.h"
#include "multiplayer/sessionJoin.h"
#include "platform/programFolder.h"
#include "platform/prompter.h"
#include "settings/iniParse.h"
#include "shell/gameResoruces.h"
#include "scriptedPrompter.h"

using namespace lanbench;

namespace {

// A host's discovery listener on a thread of its own, as on a machine of its own.
class DiscoveryHost {
 public:
  DiscoveryHost(const std::string& address, int port) {
    thread_.start();
    context_.moveToThread(&thread_);
    QMetaObject::invokeMethod(&context_, [this, address, port] {
      listener_ = std::make_unique<DiscoveryListener>([](const std::string& at) {
        LobbyState s = hostAlone();
        return sessionReplyFor(s, "Test room", at);
      });
      if (!listener_->start(Endpoint{port, address, kConnectTimeoutMs})) std::exit(1);
    }, Qt::BlockingQueuedConnection);
  }
  ~DiscoveryHost() {
    QMetaObject::invokeMethod(&context_, [this] { listener_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }

 private:
  QThread thread_;
  QObject context_;
  std::unique_ptr<DiscoveryListener> listener_;
};

int benchDiscovery(int rounds) {
  const int port = freePort("127.0.0.2");
  std::vector<std::unique_ptr<DiscoveryHost>> hosts;
  std::vector<std::string> destinations;
  for (int i = 0; i < kClients; ++i) {
    hosts.push_back(std::make_unique<DiscoveryHost>(clientAddress(i), port));
    destinations.push_back(clientAddress(i));
  }
  std::vector<double> took, bound, ratio;
  for (int r = 0; r < rounds; ++r) {
    UdpDiscovery channel(port, destinations, "127.0.0.1");
    std::string error;
    if (!channel.open(&error)) {
      std::fprintf(stderr, "discovery socket: %s\n", error.c_str());
      return 1;
    }
    SessionTable table;
    Clock::time_point lastReply;
    const auto t0 = Clock::now();
    if (channel.sendRequest().outcome != SendOutcome::sent) return 1;
    collectLoop([&] { return channel.receive(kReceiveTimeoutMs); },
                [&](const Datagram& d) {
                  lastReply = Clock::now();
                  table.add(d.bytes, d.source);
                  return !table.full();
                },
                [] { QCoreApplication::processEvents(); });
    const auto end = Clock::now();
    if (table.rows().size() != static_cast<size_t>(kClients)) {
      std::fprintf(stderr, "round %d: %zu hosts answered\n", r, table.rows().size());
      return 1;
    }
    const double b = micros(t0, lastReply) / 1000 + (kCollectEndCount - 1) * kReceiveTimeoutMs;
    took.push_back(micros(t0, end) / 1000);
    bound.push_back(b);
    ratio.push_back(took.back() / b);
    // Ten requests a second per source are answered; a round takes more than a third of a second.
  }
  const Stats t = stats(took), b = stats(bound), q = stats(ratio);
  std::printf("discovery of %d hosts, %d rounds (ms)\n", kClients, rounds);
  std::printf("%-34s %12s %12s %9s   %s\n", "", "ours", "bound", "ratio", "aim");
  printRow("request -> collection ended (median)", t.median, b.median, "ms", "<= 1.05x");
  std::printf("ratio per round: median %.3fx, p90 %.3fx, worst %.3fx\n", q.median, q.p90,
              *std::max_element(ratio.begin(), ratio.end()));
  return 0;
}

// ---- Rows ----

// Every reply at once, then silence without a wait: what is timed is the list's own work.
class Burst : public DiscoveryChannel {
 public:
  explicit Burst(int rows) {
    for (int k = 0; k < rows; ++k) {
      const std::string address = "10.1." + std::to_string(k / 250) + "." + std::to_string(1 + k % 250);
      datagrams_.push_back({"vxSession,session " + std::to_string(k) + ", map, 8,1, " + address + ", open", address});
    }
  }
  SendResult sendRequest() override {
    next_ = 0;
    return {};
  }
  std::optional<Datagram> receive(int) override {
    if (next_ >= datagrams_.size()) return std::nullopt;
    return datagrams_[next_++];
  }

 private:
  std::vector<Datagram> datagrams_;
  size_t next_ = 0;
};

int benchRows(int rounds) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  platform::setProgramFolder(folder);
  std::ofstream(folder + "/varnix.ini") << "[net]\r\nport_lobby=" << freePort(kHost) << "\r\n[player]\r\nname=joe\r\n";
  iniSetFile(folder + "/varnix.ini");
  loadLanguageTables();
  platform::ScriptedPrompter prompts;
  platform::setPrompter(&prompts);

  TFRM_multiplayer_sessionList list;
  list.setNetwork({kHost, std::vector<std::string>{kHost}});
  // Each host answers every echo at once, in the rounds of the real pings.
  list.setPinger([](const std::vector<std::string>& addresses, const std::function<void(const EchoReply&)>& onReply,
                    const std::function<void()>& afterEach) {
    for (int round = 0; round < kPingRequests; ++round) {
      for (const std::string& a : addresses) onReply({a, 1 + round});
      afterEach();
    }
  });
  const std::vector<int> sizes{7, 30, 100, static_cast<int>(kMaxSessionRows)};
  std::vector<std::vector<double>> perRow(sizes.size());
  for (int r = 0; r < rounds + 2; ++r) {
    // Rotating order, so that no size always comes first after the others.
    for (size_t j = 0; j < sizes.size(); ++j) {
      const size_t i = (j + static_cast<size_t>(r)) % sizes.size();
      const int n = sizes[i];
      list.setChannelFactory([n](int) { return std::make_unique<Burst>(n); });
      list.prepare();
      list.show();
      QCoreApplication::processEvents();
      const auto t0 = Clock::now();
      list.refreshSessions();
      const auto t1 = Clock::now();
      if (list.LSV_sessions->topLevelItemCount() != n) {
        std::fprintf(stderr, "%d replies: %d rows\n", n, list.LSV_sessions->topLevelItemCount());
        return 1;
      }
      list.done(QDialog::Rejected);
      if (r >= 2) perRow[i].push_back(micros(t0, t1) / n);  // the first two rounds warm up
    }
  }
  platform::setPrompter(nullptr);
  const double base = stats(perRow[0]).median;
  std::printf("the session list's work per row, replies at once, %d rounds (us per row, median)\n", rounds);
  std::printf("%-34s %12s %12s %9s   %s\n", "", "ours", "7 rows", "ratio", "aim");
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string what = std::to_string(sizes[i]) + " rows";
    printRow(what.c_str(), stats(perRow[i]).median, base, "us", i == 0 ? "" : "<= 1.2x");
  }
  return 0;
}

// ---- Join ----

int benchJoin(int rounds) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  platform::setProgramFolder(folder);
  const int port = freePort(kHost);
  std::ofstream(folder + "/varnix.ini") << "[net]\r\nport_lobby=" << port
                                        << "\r\n[player]\r\nname=joe\r\nship=1\r\navatar=2\r\ncolor_red=1\r\n"
                                           "color_green=2\r\ncolor_blue=3\r\n";
  iniSetFile(folder + "/varnix.ini");
  loadLanguageTables();
  platform::ScriptedPrompter prompts;
  platform::setPrompter(&prompts);

  Peer host(hostAlone(), Endpoint{port, kHost, kConnectTimeoutMs});
  TFRM_multiplayer_sessionList list;
  list.setNetwork({clientAddress(0), std::vector<std::string>{kHost}});
  list.setPinger([](const std::vector<std::string>&, const std::function<void(const EchoReply&)>&,
                    const std::function<void()>&) {});
  Clock::time_point handedOver;
  int handedId = 0;
  QEventLoop* waiting = nullptr;
  setClientLobbyOpener([&](const std::string&, int id, const std::string&) {
    handedOver = Clock::now();
    handedId = id;
    if (waiting) waiting->quit();
  });

  std::vector<double> took, waits, ratio, tick, beyond, start, end;
  int pollsMax = 0;
  for (int r = 0; r < rounds + 3; ++r) {
    host.lobby.set(hostAlone());
    host.forget();
    host.effects.takeAll();
    handedId = 0;
    list.prepare();
    list.LSV_sessions->clear();
    auto* item = new QTreeWidgetItem(list.LSV_sessions);
    const std::vector<std::string> cells{"1", "office", "Test room", "1/8", "999", kHost, "open"};
    for (int c = 0; c < 7; ++c) item->setText(c, QString::fromStdString(cells[static_cast<size_t>(c)]));
    list.LSV_sessions->setCurrentItem(item);
    // The list's timer has run a while when a player presses Join: its phase is anyone's.
    waitResponsive(kUiTickMs + static_cast<int>(Clock::now().time_since_epoch().count() / 1000 % kUiTickMs));

    QEventLoop loop;
    waiting = &loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    const auto t0 = Clock::now();
    list.joinSelected();
    if (handedId == 0) loop.exec();
    waiting = nullptr;
    if (handedId <= 0) {
      std::fprintf(stderr, "round %d: no hand-over within 3 s\n", r);
      return 1;
    }
    if (r < 3) continue;  // warm-up
    int idLines = 0;
    Clock::time_point okSent, enterHandled, lastId;
    for (const auto& [line, at] : host.seen()) {
      if (line.rfind(cmd::playerCanEnter, 0) == 0) okSent = at;
      if (line.rfind(std::string(cmd::playerEnter) + " ", 0) == 0) enterHandled = at;
      if (line == cmd::playerId) {
        ++idLines;
        lastId = at;
      }
    }
    const int polls = std::max(0, idLines - 1);
    pollsMax = std::max(pollsMax, polls);
    const double w = kUiTickMs + 1 + 1 + polls * kIdPollWaitMs;
    took.push_back(micros(t0, handedOver) / 1000);
    waits.push_back(w);
    ratio.push_back(took.back() / w);
    // How long the acceptance waited for the list's tick, and what is left beyond the waits taken.
    const double t = micros(okSent, enterHandled) / 1000;
    tick.push_back(t);
    beyond.push_back(took.back() - t - 2 - polls * kIdPollWaitMs);
    start.push_back(micros(t0, okSent) / 1000);
    end.push_back(micros(lastId, handedOver) / 1000);
  }
  setClientLobbyOpener({});
  platform::setPrompter(nullptr);
  const Stats t = stats(took), w = stats(waits), q = stats(ratio);
  std::printf("Join pressed -> hand-over to the lobby, %d rounds (ms); id polls taken at most %d\n", rounds, pollsMax);
  std::printf("%-34s %12s %12s %9s   %s\n", "", "ours", "waits", "ratio", "aim");
  printRow("join -> lobby (median)", t.median, w.median, "ms", "<= 1x");
  printRow("join -> lobby (p90)", t.p90, stats(waits).p90, "ms", "");
  std::printf("ratio per round: median %.3fx, p90 %.3fx\n", q.median, q.p90);
  std::printf("%-34s %12.1f %12s\n", "  of which waiting for the tick", stats(tick).median, "(<= 15)");
  std::printf("%-34s %12.1f %12s\n", "  beyond the waits taken (median)", stats(beyond).median, "");
  std::printf("%-34s %12.1f\n", "    Join -> acceptance sent", stats(start).median);
  std::printf("%-34s %12.1f\n", "    last id answered -> hand-over", stats(end).median);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string what = argc > 1 ? argv[1] : "";
  auto arg = [&](int i, int fallback) { return argc > i ? std::max(1, std::atoi(argv[i])) : fallback; };
  if (what == "discovery") return benchDiscovery(std::min(arg(2, 20), 200));
  if (what == "join") return benchJoin(std::min(arg(2, 50), 1000));
  if (what == "rows") return benchRows(std::min(arg(2, 30), 1000));
  std::fprintf(stderr, "usage: joinBench discovery [ROUNDS] | join [ROUNDS] | rows [ROUNDS]\n");
  return 2;
}
