// The engine's notifications, timed against a bare Unix-socket round trip measured in the same run: a
// client that connects, sends the 24 bytes of a close record and reads a 4-byte answer from a server
// thread that accepts, reads and answers, nothing else (and, to show what an event loop adds, the same
// served by the UI thread's event loop). Against it:
//   delivery   our sender to our endpoint on the UI thread's event loop, with a handler that does nothing;
//   whole call the plug-in's close export to the real main window, handling included (without the
//              fixed pause the menu holds before it reacts).
// One sending thread makes every call; the batches of the three kinds take turns in rotating
// order, so a noisy moment of the machine falls on all of them alike. The whole process keeps to two
// processors: left free, where the scheduler happens to put the sending and the serving thread moves
// every figure by up to a fifth from one run to the next, and the kinds no longer meet the same
// placement. One batch of each kind goes first, untimed, to warm caches and processors. The whole
// measurement runs RUNS times (7) with ROUNDS calls of each kind a run, and the medians over the runs
// are printed with the lowest and highest run.
//   notifyBench PLUGIN_LIBRARY [ROUNDS] [RUNS]
#include <dlfcn.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/copyData.h"
#include "platform/copyDataSend.h"
#include "platform/programFolder.h"
#include "shell/main.h"

namespace {

using Clock = std::chrono::steady_clock;

double medianMicros(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

sockaddr_un addressOf(const std::string& path, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return address;
}

bool readFully(int fd, char* out, size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, out, n);
    if (got <= 0) return false;
    out += got;
    n -= size_t(got);
  }
  return true;
}

// The client's half of the floor: connect, send the record in one call, read the answer.
void bareRoundTrip(const std::string& path, const char* record) {
  const int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  socklen_t length = 0;
  const sockaddr_un address = addressOf(path, length);
  uint32_t answer;
  if (::connect(c, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
      ::send(c, record, 8 + 16, MSG_NOSIGNAL) == 8 + 16) {
    (void)!::read(c, &answer, 4);
  }
  ::close(c);
}

int listenAt(const std::string& path, int flags) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
  socklen_t length = 0;
  const sockaddr_un address = addressOf(path, length);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return fd;
}

// The floor: accept, read one record, answer, close; on a thread of its own, blocking in each call.
class BareServer {
 public:
  explicit BareServer(const std::string& path) : path_(path), fd_(listenAt(path, 0)) {
    thread_ = std::thread([this] {
      for (;;) {
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        char record[8 + 16];
        const bool stop = !readFully(c, record, sizeof record) || record[0] == 's';
        const uint32_t answer = 0;
        if (!stop) (void)!::write(c, &answer, 4);
        ::close(c);
        if (stop) return;
      }
    });
  }
  ~BareServer() {
    const char stop[8 + 16] = {'s'};
    bareRoundTrip(path_, stop);
    thread_.join();
    ::close(fd_);
  }

 private:
  std::string path_;
  int fd_;
  std::thread thread_;
};

// The same floor served by the UI thread's event loop, as the menu serves: what the loop itself adds.
class LoopServer {
 public:
  explicit LoopServer(const std::string& path) : fd_(listenAt(path, SOCK_NONBLOCK)), notifier_(fd_, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [fd = fd_] {
      for (int c; (c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        char record[8 + 16];
        const uint32_t answer = 0;
        if (readFully(c, record, sizeof record)) (void)!::write(c, &answer, 4);
        ::close(c);
      }
    });
  }
  ~LoopServer() { ::close(fd_); }

 private:
  int fd_;
  QSocketNotifier notifier_;
};

// The one thread that makes every call, as the engine's script thread would: it takes a batch, runs
// it while the UI thread's event loop serves, and times each call as the sender sees it.
class Sender {
 public:
  Sender() : thread_([this] { work(); }) {}
  ~Sender() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  std::vector<double> run(const std::function<void()>& call, int rounds) {
    QEventLoop loop;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      call_ = &call;
      rounds_ = rounds;
      loop_ = &loop;
      times_.clear();
    }
    wake_.notify_all();
    loop.exec();
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(times_);
  }

 private:
  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || call_; });
      if (quit_) return;
      const std::function<void()>& call = *call_;
      const int rounds = rounds_;
      lock.unlock();
      std::vector<double> t;
      t.reserve(size_t(rounds));
      for (int i = 0; i < rounds; ++i) {
        const auto a = Clock::now();
        call();
        t.push_back(micros(a, Clock::now()));
      }
      lock.lock();
      times_ = std::move(t);
      call_ = nullptr;
      QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* call_ = nullptr;
  int rounds_ = 0;
  QEventLoop* loop_ = nullptr;
  std::vector<double> times_;
  bool quit_ = false;
  std::thread thread_;
};

// Keeps this process (and every thread it starts) to the last two processors it may use, when it may
// use more than two; the first processors of a machine take most of its interrupts.
void keepToTwoProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) <= 2) return;
  cpu_set_t two;
  CPU_ZERO(&two);
  int taken = 0;
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < 2; --cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &two);
    ++taken;
  }
  (void)::sched_setaffinity(0, sizeof two, &two);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PLUGIN_LIBRARY [ROUNDS] [RUNS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::max(10, std::atoi(argv[2])) : 2000;
  const int runs = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 50) : 7;
  keepToTwoProcessors();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  qputenv("VARNIX_COPYDATA_SCOPE", QByteArray("bench-") + QByteArray::number(::getpid()));
  QApplication app(argc, argv);

  // The real main window in a program folder of its own, holding the menu as the engine would reach it.
  QTemporaryDir folder;
  platform::setProgramFolder(folder.path().toStdString());
  {
    FILE* f = std::fopen((folder.path() + "/menu.ini").toLocal8Bit().constData(), "wb");
    std::fputs("[main]\r\nnoMusic=1\r\nnoVideoSwitch=1\r\nnoFullscreen=1\r\n", f);
    std::fclose(f);
  }
  TFRM_main::noticePauseMs = 0;
  TFRM_main window;
  void* plugin = ::dlopen(argv[1], RTLD_NOW);
  auto* sendClose = plugin ? reinterpret_cast<int (*)()>(::dlsym(plugin, "Pontel_sendAcknexClose")) : nullptr;
  if (!sendClose) return std::fprintf(stderr, "cannot load %s\n", argv[1]), 1;

  platform::CopyDataEndpoint endpoint;
  endpoint.setHandler([](uint32_t, const QByteArray&) { return 0u; });
  endpoint.setTitle(QByteArray("bench endpoint"));

  const std::string barePath = (runtime.path() + "/bare").toStdString();
  const std::string loopPath = (runtime.path() + "/loop").toStdString();
  const BareServer bare(barePath);
  const LoopServer loopServer(loopPath);
  char record[8 + 16] = {0, 0, 0, 0, 16};
  std::memcpy(record + 8, "menuAcknexClose", 16);

  enum Kind { bareKind, loopKind, deliveryKind, wholeKind, kinds };
  const std::function<void()> calls[kinds] = {
      [&] { bareRoundTrip(barePath, record); },
      [&] { bareRoundTrip(loopPath, record); },
      [] { platform::sendCopyData("bench endpoint", 0, "menuAcknexClose", 16, 450); },
      [&] {
        if (sendClose() != 1024) std::fprintf(stderr, "the close notification found no menu\n");
      },
  };
  Sender sender;
  constexpr int batches = 20;
  const int perBatch = std::max(1, rounds / batches);
  for (const auto& call : calls) (void)sender.run(call, perBatch);
  // One run's figures swing by more than the aim from the next run's: the figures that count are the
  // medians over several runs, each run its own rotation of batches, printed with their spread.
  std::vector<double> medians[kinds], ratios[kinds];
  for (int r = 0; r < runs; ++r) {
    std::vector<double> times[kinds];
    for (int b = 0; b < batches; ++b) {
      for (int k = 0; k < kinds; ++k) {
        const int kind = (b + k + r) % kinds;
        const std::vector<double> t = sender.run(calls[kind], perBatch);
        times[kind].insert(times[kind].end(), t.begin(), t.end());
      }
    }
    const double floor = medianMicros(times[bareKind]);
    for (int k = 0; k < kinds; ++k) {
      medians[k].push_back(medianMicros(times[k]));
      ratios[k].push_back(floor > 0 ? medians[k].back() / floor : 0.0);
    }
  }
  const auto spread = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return std::make_pair(v.front(), v.back());
  };
  const auto line = [&](const char* what, int kind, const char* aim) {
    const auto [low, high] = spread(ratios[kind]);
    std::printf("%s: %.1f us, ratio %.2f (runs %.2f to %.2f)%s\n", what, medianMicros(medians[kind]),
                medianMicros(ratios[kind]), low, high, aim);
  };
  const auto [floorLow, floorHigh] = spread(medians[bareKind]);
  std::printf("bare connect+send+answer round trip: %.1f us (runs %.1f to %.1f)\n", medianMicros(medians[bareKind]),
              floorLow, floorHigh);
  line("the same served by an event loop", loopKind, "");
  line("delivery (sender to an endpoint on the UI thread)", deliveryKind, "");
  line("plug-in's whole close call, handling included", wholeKind, " (aim <= 1.20)");
  std::printf("(medians of %d runs; each run %d rounds of each kind in %d batches of rotating order, one sending"
              " thread for all; a ratio is a run's own median against that run's floor)\n",
              runs, perBatch * batches, batches);
  return 0;
}
