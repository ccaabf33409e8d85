#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QThread>

#include "copyDataTesting.h"
#include "platform/copyData.h"
#include "platform/copyDataSend.h"
#include "platform/runtimeFolder.h"

using platform::CopyDataEndpoint;

namespace {

const bool scoped = (scopeCopyDataToThisProcess("copyData_test"), true);

std::string le32(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

std::string record(uint32_t dwData, const std::string& bytes) {
  return le32(dwData) + le32(uint32_t(bytes.size())) + bytes;
}

int sendText(const std::string& title, const std::string& text, int timeoutMs = 450) {
  return platform::sendCopyData(title.c_str(), 0, text.data(), uint32_t(text.size()), timeoutMs);
}

std::string socketPath(const std::string& title) {
  std::string error;
  const std::string path = platform::copyDataSocketPath(title, error);
  EXPECT_FALSE(path.empty()) << error;
  return path;
}

sockaddr_un addressOf(const std::string& title, socklen_t& length) {
  const std::string path = socketPath(title);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.data(), path.size());
  length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return a;
}

// A peer that speaks the wire format by hand, to send what our own sender never would.
class RawPeer {
 public:
  explicit RawPeer(const std::string& title) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    socklen_t length = 0;
    const sockaddr_un a = addressOf(title, length);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), length) == 0;
  }
  ~RawPeer() { ::close(fd_); }
  bool connected() const { return connected_; }

  void send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += size_t(n);
    }
  }

  // The next n bytes, or nothing when the endpoint closes or stays silent for ms first.
  std::optional<std::string> read(size_t n, int ms) {
    std::string out;
    while (out.size() < n) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, ms) != 1) return std::nullopt;
      char c[64];
      const ssize_t got = ::recv(fd_, c, std::min(sizeof c, n - out.size()), 0);
      if (got <= 0) return std::nullopt;
      out.append(c, size_t(got));
    }
    return out;
  }

  // True when the endpoint hangs up within ms.
  bool closedWithin(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// The record at the front of what a peer sent, as the endpoint cuts it: a record is taken only when
// all of it is there, and one announcing more than the cap is refused before any of it is awaited.
struct RecordCase {
  const char* name;
  std::string received;
  platform::CopyDataRecord::Status status;
  std::uint32_t dwData;
  std::string bytes;
};

std::string header(std::uint32_t dwData, std::uint32_t cbData) {
  std::string h;
  for (std::uint32_t v : {dwData, cbData}) {
    for (int i = 0; i < 4; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  return h;
}

TEST(CopyDataRecord, IsCutFromTheFrontOfWhatArrived) {
  using S = platform::CopyDataRecord::Status;
  const RecordCase cases[] = {
      {"nothing", "", S::incomplete, 0, ""},
      {"halfAHeader", header(1, 3).substr(0, 5), S::incomplete, 0, ""},
      {"headerOnly", header(1, 3), S::incomplete, 1, ""},
      {"oneByteShort", header(1, 3) + "ab", S::incomplete, 1, ""},
      {"whole", header(7, 3) + "abc", S::whole, 7, "abc"},
      {"empty", header(0x01020304, 0), S::whole, 0x01020304, ""},
      {"theNextRecordStaysBehind", header(2, 2) + "ab" + header(3, 1) + "c", S::whole, 2, "ab"},
      {"atTheCap", header(0, CopyDataEndpoint::maxRecordBytes), S::incomplete, 0, ""},
      {"aboveTheCap", header(0, CopyDataEndpoint::maxRecordBytes + 1), S::refused, 0, ""},
      {"aboveTheCapAsFarAsItGoes", header(0, 0xFFFFFFFFu), S::refused, 0, ""},
  };
  for (const RecordCase& c : cases) {
    const platform::CopyDataRecord r = platform::parseCopyDataRecord(c.received);
    EXPECT_EQ(r.status, c.status) << c.name;
    if (c.status == S::refused) continue;
    if (c.received.size() >= 8) {
      EXPECT_EQ(r.dwData, c.dwData) << c.name;
    }
    if (c.status == S::whole) {
      EXPECT_EQ(r.bytes, c.bytes) << c.name;
      EXPECT_EQ(r.size, 8 + c.bytes.size()) << c.name;
    }
  }
}

TEST(CopyDataEndpoint, DeliversRecordsInOrderOnItsThreadAndAnswersEachWithItsHandlersResult) {
  RecordingEndpoint r("copy-data order", 100);
  RawPeer peer("copy-data order");
  ASSERT_TRUE(peer.connected());
  // Three records in one burst, the first spelled out byte by byte: little-endian fields.
  const std::string first("\x04\x03\x02\x01\x03\x00\x00\x00" "abc", 11);
  const std::string binary("\0\xff\x80 z", 5);
  const std::optional<std::string> answers = whileServing([&] {
    peer.send(first + record(0xdeadbeef, "") + record(0, binary));
    return peer.read(12, 5000);
  });

  ASSERT_TRUE(answers);
  EXPECT_EQ(*answers, le32(100) + le32(101) + le32(102));
  ASSERT_EQ(r.got.size(), 3u);
  EXPECT_EQ(r.got[0].dwData, 0x01020304u);
  EXPECT_EQ(r.got[0].bytes, QByteArray("abc"));
  EXPECT_EQ(r.got[1].dwData, 0xdeadbeefu);
  EXPECT_TRUE(r.got[1].bytes.isEmpty());
  EXPECT_EQ(r.got[2].bytes, QByteArray(binary.data(), qsizetype(binary.size())));
  EXPECT_TRUE(r.onUiThread);

  // Our own sender speaks the same format.
  const std::string text("menu text", 10);  // with its zero byte
  EXPECT_EQ(whileServing([&] { return sendText("copy-data order", text); }), platform::copyDataSent);
  ASSERT_EQ(r.got.size(), 4u);
  EXPECT_EQ(r.got[3].bytes, QByteArray(text.data(), qsizetype(text.size())));
}

// A peer that hangs up without waiting for its answers still has every record it sent delivered,
// also when they fill more than one read and are already there when the peer is accepted.
TEST(CopyDataEndpoint, DeliversEveryRecordOfAPeerThatHungUpWithoutWaiting) {
  RecordingEndpoint r("copy-data hung up");
  const std::string big(6000, 'b');
  {
    RawPeer peer("copy-data hung up");
    ASSERT_TRUE(peer.connected());
    peer.send(record(1, big) + record(2, "small") + record(3, big));
  }
  serveUntil([&] { return r.got.size() == 3; }, 5000);
  ASSERT_EQ(r.got.size(), 3u);
  EXPECT_EQ(r.got[0].bytes.size(), qsizetype(big.size()));
  EXPECT_EQ(r.got[1].bytes, QByteArray("small"));
  EXPECT_EQ(r.got[2].dwData, 3u);
  serveUntil([&] { return r.endpoint.openConnections() == 0; }, 3000);
  EXPECT_EQ(r.endpoint.openConnections(), 0);
}

TEST(CopyDataEndpoint, IsFoundUnderItsCurrentTitleOnly) {
  const std::string longTitle = std::string(200, 'x') + "a";
  CopyDataEndpoint endpoint;
  endpoint.setHandler([](uint32_t, const QByteArray&) { return 0u; });
  ASSERT_TRUE(endpoint.setTitle(QByteArray("copy-data first")));
  EXPECT_EQ(whileServing([] { return sendText("copy-data first", "x"); }), platform::copyDataSent);

  // The window's title changed: the endpoint follows it.
  ASSERT_TRUE(endpoint.setTitle(QByteArray("copy-data second")));
  EXPECT_EQ(endpoint.title(), QByteArray("copy-data second"));

  struct Case {
    std::string title;
    int expected;
  };
  const Case cases[] = {
      {"copy-data second", platform::copyDataSent},
      {"copy-data first", platform::copyDataNotFound},   // the old title is gone
      {"Copy-data second", platform::copyDataNotFound},  // titles match exactly, case included
      {"copy-data secon", platform::copyDataNotFound},
      {"copy-data second ", platform::copyDataNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(whileServing([&] { return sendText(c.title, "x"); }), c.expected) << "'" << c.title << "'";
  }

  // A title as the window shows it is registered in Windows-1252, the bytes a sender holds.
  ASSERT_TRUE(endpoint.setTitle(QString::fromUtf8("Men\u00fc")));
  EXPECT_EQ(whileServing([] { return sendText("Men\xfc", "x"); }), platform::copyDataSent);

  // Titles longer than a socket name can spell out still differ in their last byte.
  ASSERT_TRUE(endpoint.setTitle(QByteArray::fromStdString(longTitle)));
  EXPECT_EQ(whileServing([&] { return sendText(longTitle, "x"); }), platform::copyDataSent);
  std::string other = longTitle;
  other.back() = 'b';
  EXPECT_EQ(whileServing([&] { return sendText(other, "x"); }), platform::copyDataNotFound);

  // Only one endpoint can hold a title; the second is told so and listens nowhere.
  CopyDataEndpoint rival;
  EXPECT_FALSE(rival.setTitle(QByteArray::fromStdString(longTitle)));
  EXPECT_FALSE(rival.isListening());
  EXPECT_FALSE(rival.errorString().isEmpty());
}

TEST(CopyDataEndpoint, RefusesARecordAboveTheCapWithoutCallingTheHandler) {
  struct Case {
    uint32_t cbData;
    bool delivered;
  };
  for (const Case c : {Case{CopyDataEndpoint::maxRecordBytes, true},
                       Case{CopyDataEndpoint::maxRecordBytes + 1, false}, Case{0xffffffffu, false}}) {
    SCOPED_TRACE(c.cbData);
    RecordingEndpoint r("copy-data cap", 7);
    RawPeer peer("copy-data cap");
    ASSERT_TRUE(peer.connected());
    const bool answered = whileServing([&] {
      // The body follows only for an acceptable size: the refusal must not wait for it.
      peer.send(le32(1) + le32(c.cbData) + (c.delivered ? std::string(c.cbData, 'b') : ""));
      return peer.read(4, 3000) == le32(7);
    });
    EXPECT_EQ(answered, c.delivered);
    if (c.delivered) {
      ASSERT_EQ(r.got.size(), 1u);
      EXPECT_EQ(uint32_t(r.got[0].bytes.size()), c.cbData);
    } else {
      EXPECT_TRUE(r.got.empty());
      EXPECT_TRUE(whileServing([&] { return peer.closedWithin(3000); }));
    }
  }
}

TEST(CopyDataEndpoint, DisconnectsAPeerThatMissesTheRecordDeadline) {
  struct Case {
    const char* what;
    std::string sent;
    size_t delivered;
    bool trickle;  // one byte every 40 ms, each well within any idle time-out
  };
  const Case cases[] = {
      {"nothing", "", 0, false},
      {"half a header", std::string("\0\0\0", 3), 0, false},
      {"half a body", le32(0) + le32(10) + "abc", 0, false},
      {"a record, then nothing", record(0, "done"), 1, false},
      {"a record byte by byte, too slowly", record(0, "slow"), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingEndpoint r("copy-data deadline");
    r.endpoint.setRecordDeadline(200);
    RawPeer peer("copy-data deadline");
    ASSERT_TRUE(peer.connected());
    EXPECT_TRUE(whileServing([&] {
      if (c.trickle) {
        for (const char byte : c.sent) {
          peer.send(std::string(1, byte));
          if (peer.closedWithin(40)) return true;
        }
        return false;
      }
      peer.send(c.sent);
      if (c.delivered) peer.read(4, 3000);
      return peer.closedWithin(3000);
    }));
    EXPECT_EQ(r.got.size(), c.delivered);
  }
}

TEST(CopyDataEndpoint, IsASocketFileInThePrivateFolderThatOutlivesACrashHarmlessly) {
  const std::string path = socketPath("copy-data file");
  const platform::RuntimeFolder folder = platform::privateRuntimeFolder();
  ASSERT_TRUE(folder) << folder.error;
  EXPECT_EQ(path.rfind(folder.path + "/", 0), 0u) << path;

  // What a crashed menu leaves behind: a socket file nobody listens at.
  {
    socklen_t length = 0;
    const sockaddr_un a = addressOf("copy-data file", length);
    const int dead = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(dead, reinterpret_cast<const sockaddr*>(&a), length), 0) << std::strerror(errno);
    ::close(dead);
  }
  {
    RecordingEndpoint r("copy-data file");
    ASSERT_TRUE(r.endpoint.isListening());
    EXPECT_EQ(r.endpoint.socketPath(), path);
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(whileServing([] { return sendText("copy-data file", "x"); }), platform::copyDataSent);
    EXPECT_EQ(r.got.size(), 1u);
  }
  // A normal end takes the file along.
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

// Both ends talk to their own user only. The other user is pretended through the uid each end expects:
// the kernel's answer (SO_PEERCRED) is then "someone else".
TEST(CopyDataEndpoint, IgnoresAPeerOfAnotherUser) {
  for (const bool stranger : {true, false}) {
    SCOPED_TRACE(stranger ? "another user" : "our user");
    RecordingEndpoint r("copy-data stranger", 9);
    if (stranger) r.endpoint.setPeerUid(::geteuid() + 1);
    RawPeer peer("copy-data stranger");
    ASSERT_TRUE(peer.connected());
    const std::optional<std::string> answer = whileServing([&] {
      peer.send(record(0, "menuAcknexClose"));
      return peer.read(4, 3000);
    });
    EXPECT_EQ(answer.has_value(), !stranger);
    EXPECT_EQ(r.got.size(), stranger ? 0u : 1u);
  }
}

TEST(SendCopyData, GivesNothingToAListenerOfAnotherUserAndReportsItNotFound) {
  RecordingEndpoint r("copy-data listener");
  const std::string text("menuAcknexStarted", 18);
  const int toStranger = whileServing([&] {
    return platform::sendCopyData("copy-data listener", 0, text.data(), uint32_t(text.size()), 450,
                                  ::geteuid() + 1);
  });
  EXPECT_EQ(toStranger, platform::copyDataNotFound);
  serveUntil([&] { return !r.got.empty(); }, 300);
  EXPECT_TRUE(r.got.empty());
  EXPECT_EQ(whileServing([&] { return sendText("copy-data listener", text); }), platform::copyDataSent);
  EXPECT_EQ(r.got.size(), 1u);
}

// Sixteen peers trickling a byte now and then hold every place, while a flood of peers connects and
// goes; the real notification still gets through, and soon.
TEST(CopyDataEndpoint, DeliversARealNotificationWhileSlowPeersAndAFloodPressOnIt) {
  RecordingEndpoint r("copy-data pressed");
  std::atomic<bool> stop{false};
  std::atomic<int> floodConnects{0};

  // Every place can be taken: all sixteen slow peers are served at once. Each announces a long record
  // and then sends one byte of it every 100 ms, coming back at once when it is dropped.
  const auto slowPeer = [] {
    auto p = std::make_unique<RawPeer>("copy-data pressed");
    p->send(le32(0) + le32(60000));
    return p;
  };
  std::vector<std::unique_ptr<RawPeer>> slow;
  for (int i = 0; i < CopyDataEndpoint::maxConnections; ++i) slow.push_back(slowPeer());
  serveUntil([&] { return r.endpoint.openConnections() == CopyDataEndpoint::maxConnections; }, 3000);
  ASSERT_EQ(r.endpoint.openConnections(), CopyDataEndpoint::maxConnections);

  std::thread slowPeers([&] {
    while (!stop) {
      for (auto& p : slow) {
        p->send("x");
        if (p->closedWithin(0)) p = slowPeer();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // A thousand peers that connect, hold on briefly without a word, and go.
  std::thread flood([&] {
    std::vector<std::unique_ptr<RawPeer>> held;
    for (int i = 0; i < 1000 && !stop; ++i) {
      held.push_back(std::make_unique<RawPeer>("copy-data pressed"));
      if (held.back()->connected()) ++floodConnects;
      if (held.size() > 32) held.erase(held.begin());
    }
  });

  const std::string text("menuAcknexClose", 16);
  const int sent = whileServing([&] {
    while (floodConnects < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return sendText("copy-data pressed", text);
  });
  serveUntil([&] { return !r.got.empty(); }, 3000);
  stop = true;
  // Keep serving while the pressing peers finish, so none waits for ever on a full queue.
  whileServing([&] {
    flood.join();
    slowPeers.join();
    return true;
  });

  EXPECT_EQ(sent, platform::copyDataSent);
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0].bytes, QByteArray(text.data(), qsizetype(text.size())));
  EXPECT_GE(floodConnects.load(), 200);
}

TEST(CopyDataEndpoint, SurvivesBeingDestroyedByItsOwnHandler) {
  auto* endpoint = new CopyDataEndpoint;
  int calls = 0;
  endpoint->setHandler([&](uint32_t, const QByteArray&) {
    ++calls;
    delete endpoint;  // the main window closing in the middle of a notification
    return 5u;
  });
  ASSERT_TRUE(endpoint->setTitle(QByteArray("copy-data suicide")));
  RawPeer peer("copy-data suicide");
  ASSERT_TRUE(peer.connected());
  const std::optional<std::string> answer = whileServing([&] {
    peer.send(record(0, "one") + record(0, "two"));
    return peer.read(4, 3000);
  });
  EXPECT_EQ(answer, le32(5));
  // The second record has nobody to go to: the connection is closed, not served.
  EXPECT_TRUE(whileServing([&] { return peer.closedWithin(3000); }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sendText("copy-data suicide", "x"), platform::copyDataNotFound);
}

TEST(SendCopyData, ReportsAFailedSendWhenTheEndpointVanishesMidRecordAndLivesOn) {
  // A listener that takes the connection and hangs up without reading: the sender is still pushing
  // the record into a full socket and meets a closed peer. Without MSG_NOSIGNAL the test process
  // would die of SIGPIPE right here.
  socklen_t length = 0;
  const sockaddr_un a = addressOf("copy-data vanishing", length);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&a), length), 0) << std::strerror(errno);
  ASSERT_EQ(::listen(listener, 4), 0);
  std::thread vanish([listener] {
    const int c = ::accept(listener, nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::close(c);
  });
  const std::string big(8u << 20, 'x');
  const int result = platform::sendCopyData("copy-data vanishing", 0, big.data(), uint32_t(big.size()), 5000);
  const int error = errno;
  vanish.join();
  ::close(listener);

  EXPECT_EQ(result, platform::copyDataFailed);
  EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << std::strerror(error);
}

}  // namespace
