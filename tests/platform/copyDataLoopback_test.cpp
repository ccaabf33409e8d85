#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>

#include "copyDataTesting.h"
#include "platform/copyDataLoopback.h"

using platform::CopyDataLoopbackEndpoint;

namespace {

std::string le32(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// What a Windows plug-in sends: the token, the title it seeks, then the record.
std::string gated(const std::string& token, const std::string& title, uint32_t dwData, const std::string& bytes) {
  return token + le32(uint32_t(title.size())) + title + le32(dwData) + le32(uint32_t(bytes.size())) + bytes;
}

// A peer on 127.0.0.1, as a plug-in or a stranger would be.
class LoopbackPeer {
 public:
  explicit LoopbackPeer(uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  }
  ~LoopbackPeer() { ::close(fd_); }
  bool connected() const { return connected_; }

  void send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += size_t(n);
    }
  }

  // Everything the endpoint writes until it closes; nothing when it has not closed within ms.
  std::optional<std::string> untilClosed(int ms) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) != 1) continue;
      char c[256];
      const ssize_t got = ::recv(fd_, c, sizeof c, 0);
      if (got <= 0) return out;
      out.append(c, size_t(got));
    }
    return std::nullopt;
  }

  // The next byte, or nothing when none comes within ms.
  std::optional<char> nextByte(int ms) {
    pollfd p{fd_, POLLIN, 0};
    char c;
    if (::poll(&p, 1, ms) != 1 || ::recv(fd_, &c, 1, 0) != 1) return std::nullopt;
    return c;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// A loopback endpoint under title that records what it is given and answers 40 plus the record's number.
struct LoopbackEndpoint {
  explicit LoopbackEndpoint(const QByteArray& title) {
    endpoint.setHandler([this](uint32_t dwData, const QByteArray& bytes) {
      onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
      got.push_back({dwData, bytes});
      return 40u + uint32_t(got.size()) - 1;
    });
    EXPECT_TRUE(endpoint.setTitle(title)) << endpoint.errorString().toStdString();
    EXPECT_NE(endpoint.port(), 0);
  }
  // What a peer hears for bytes, until the endpoint closes.
  std::optional<std::string> reply(const std::string& bytes) {
    LoopbackPeer peer(endpoint.port());
    EXPECT_TRUE(peer.connected());
    return whileServing([&] {
      peer.send(bytes);
      return peer.untilClosed(5000);
    });
  }
  CopyDataLoopbackEndpoint endpoint;
  std::vector<Received> got;
  bool onUiThread = true;
};

const std::string title = "varnix loopback";

bool isLowerHex(const std::string& s) {
  return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(CopyDataLoopback, TokensAreFreshLowerCaseHexAndOnlyTheLatestCounts) {
  LoopbackEndpoint r(QByteArray::fromStdString(title));
  std::vector<std::string> tokens;
  for (int i = 0; i < 3; ++i) tokens.push_back(r.endpoint.issueToken());
  for (const std::string& t : tokens) {
    EXPECT_EQ(t.size(), CopyDataLoopbackEndpoint::tokenChars);
    EXPECT_TRUE(isLowerHex(t)) << t;
  }
  EXPECT_NE(tokens[0], tokens[1]);
  EXPECT_NE(tokens[1], tokens[2]);
  EXPECT_EQ(r.reply(gated(tokens[0], title, 1, "x")), "");
  EXPECT_EQ(r.reply(gated(tokens[1], title, 1, "x")), "");
  EXPECT_EQ(r.reply(gated(tokens[2], title, 1, "x")), "Y" + le32(40));
}

// Every way a peer can knock, and what it hears. Only the current token and our exact title reach the
// handler; without the token a peer learns nothing at all, not even whether the title was right.
TEST(CopyDataLoopback, AnswersAPeerByItsTokenAndTitle) {
  enum class Offer { current, previous, none, upperCase, guessed, zeros };
  struct Case {
    const char* what;
    int issued;  // tokens issued before the peer knocks
    bool revoked;
    Offer token;
    std::string title;
    uint32_t cbData;
    std::string reply;
  };
  const std::string ours = title;
  const Case cases[] = {
      {"the current token and our title", 1, false, Offer::current, ours, 17, "Y" + le32(40)},
      {"the current token after several starts", 3, false, Offer::current, ours, 17, "Y" + le32(40)},
      {"an empty record", 1, false, Offer::current, ours, 0, "Y" + le32(40)},
      {"the largest record", 1, false, Offer::current, ours, CopyDataLoopbackEndpoint::maxRecordBytes,
       "Y" + le32(40)},
      {"another title", 1, false, Offer::current, "other menu", 17, "N"},
      {"a title that only begins with ours", 1, false, Offer::current, ours + "!", 17, "N"},
      {"an empty title", 1, false, Offer::current, "", 17, "N"},
      {"the token of the start before", 2, false, Offer::previous, ours, 17, ""},
      {"the current token, revoked", 1, true, Offer::current, ours, 17, ""},
      {"no token at all", 1, false, Offer::none, ours, 17, ""},
      {"the token in upper case", 1, false, Offer::upperCase, ours, 17, ""},
      {"a guessed token", 1, false, Offer::guessed, ours, 17, ""},
      {"zeros before any token was issued", 0, false, Offer::zeros, ours, 17, ""},
      {"a guessed token and another title", 1, false, Offer::guessed, "other menu", 17, ""},
      {"a record above the cap", 1, false, Offer::current, ours, CopyDataLoopbackEndpoint::maxRecordBytes + 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackEndpoint r(QByteArray::fromStdString(ours));
    std::vector<std::string> issued;
    for (int i = 0; i < c.issued; ++i) issued.push_back(r.endpoint.issueToken());
    if (c.revoked) r.endpoint.revokeToken();
    std::string token;
    switch (c.token) {
      case Offer::current: token = issued.back(); break;
      case Offer::previous: token = issued[issued.size() - 2]; break;
      case Offer::none: break;
      case Offer::upperCase:
        token = QByteArray::fromStdString(issued.back()).toUpper().toStdString();
        if (token == issued.back()) token[0] = 'A';  // all digits: make it differ anyway
        break;
      case Offer::guessed: token = std::string(32, 'a'); break;
      case Offer::zeros: token = std::string(32, '\0'); break;
    }
    const std::string body(c.cbData, 'b');
    EXPECT_EQ(r.reply(gated(token, c.title, 7, body)), c.reply);
    if (c.reply.size() > 1) {
      ASSERT_EQ(r.got.size(), 1u);
      EXPECT_EQ(r.got[0].dwData, 7u);
      EXPECT_EQ(r.got[0].bytes, QByteArray::fromStdString(body));
      EXPECT_TRUE(r.onUiThread);
    } else {
      EXPECT_TRUE(r.got.empty());
    }
  }
}

TEST(CopyDataLoopback, RefusesATitleAboveTheCapWithoutWaitingForIt) {
  LoopbackEndpoint r(QByteArray::fromStdString(title));
  const std::string token = r.endpoint.issueToken();
  // Only the length: the endpoint must not wait for a kilobyte and more that never comes.
  EXPECT_EQ(r.reply(token + le32(CopyDataLoopbackEndpoint::maxTitleBytes + 1)), "");
  EXPECT_TRUE(r.got.empty());
}

// The sender gives up after 450 ms whether or not its answer came; what tells it that it reached the
// menu is the 'Y', which must not wait for a handler that runs a dialog.
TEST(CopyDataLoopback, SaysYesBeforeTheHandlerRuns) {
  CopyDataLoopbackEndpoint endpoint;
  ASSERT_TRUE(endpoint.setTitle(QByteArray::fromStdString(title)));
  const std::string token = endpoint.issueToken();
  std::atomic<bool> heardYes{false};
  bool yesBeforeResult = false;
  endpoint.setHandler([&](uint32_t, const QByteArray&) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!heardYes && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    yesBeforeResult = heardYes;
    return 3u;
  });
  LoopbackPeer peer(endpoint.port());
  ASSERT_TRUE(peer.connected());
  const std::optional<std::string> rest = whileServing([&] {
    peer.send(gated(token, title, 0, "menuAcknexStarted"));
    if (peer.nextByte(5000) == 'Y') heardYes = true;
    return peer.untilClosed(5000);
  });
  EXPECT_TRUE(yesBeforeResult);
  EXPECT_EQ(rest, le32(3));
}

// The window's title changes (a profile is chosen): the old title is answered 'N' at once, the new one
// served, and the port an engine was given stays good.
TEST(CopyDataLoopback, FollowsItsTitleAndKeepsItsPort) {
  LoopbackEndpoint r(QByteArray("varnix menu"));
  const uint16_t port = r.endpoint.port();
  const std::string token = r.endpoint.issueToken();
  ASSERT_TRUE(r.endpoint.setTitle(QString("varnix menu - ace")));
  EXPECT_EQ(r.endpoint.port(), port);
  EXPECT_EQ(r.reply(gated(token, "varnix menu", 0, "x")), "N");
  EXPECT_EQ(r.reply(gated(token, "varnix menu - ace", 0, "x")), "Y" + le32(40));
  EXPECT_EQ(r.got.size(), 1u);
}

TEST(CopyDataLoopback, DisconnectsAPeerThatMissesTheRecordDeadline) {
  struct Case {
    const char* what;
    int sentBytes;  // of a whole gated record; -1: all of it, a byte every 40 ms
  };
  const Case cases[] = {
      {"nothing", 0},
      {"half a token", 16},
      {"a token and half a title", 32 + 4 + 3},
      {"the gate and half a body", 32 + 4 + int(title.size()) + 8 + 5},
      {"everything, byte by byte, too slowly", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackEndpoint r(QByteArray::fromStdString(title));
    r.endpoint.setRecordDeadline(200);
    const std::string whole = gated(r.endpoint.issueToken(), title, 0, std::string(10, 'b'));
    LoopbackPeer peer(r.endpoint.port());
    ASSERT_TRUE(peer.connected());
    const std::optional<std::string> heard = whileServing([&]() -> std::optional<std::string> {
      if (c.sentBytes >= 0) {
        peer.send(whole.substr(0, size_t(c.sentBytes)));
        return peer.untilClosed(5000);
      }
      for (const char byte : whole) {
        peer.send(std::string(1, byte));
        if (std::optional<std::string> h = peer.untilClosed(40)) return h;
      }
      return std::nullopt;
    });
    EXPECT_EQ(heard, "");
    EXPECT_TRUE(r.got.empty());
  }
}

// Strangers without the token take every place and keep coming back; they are never served more at
// once than the cap allows, and the engine's notification still gets through.
TEST(CopyDataLoopback, ServesTheEngineWhileStrangersPressOnIt) {
  LoopbackEndpoint r(QByteArray::fromStdString(title));
  const std::string token = r.endpoint.issueToken();
  const uint16_t port = r.endpoint.port();
  std::atomic<bool> stop{false};
  std::atomic<int> most{0};

  std::vector<std::unique_ptr<LoopbackPeer>> idle;
  for (int i = 0; i < 3 * CopyDataLoopbackEndpoint::maxConnections; ++i) {
    idle.push_back(std::make_unique<LoopbackPeer>(port));
    idle.back()->send(std::string(20, 'a'));  // the start of a guess, never finished
  }
  serveUntil([&] { return r.endpoint.openConnections() == CopyDataLoopbackEndpoint::maxConnections; }, 3000);
  EXPECT_EQ(r.endpoint.openConnections(), CopyDataLoopbackEndpoint::maxConnections);

  std::thread flood([&] {
    for (int i = 0; i < 300 && !stop; ++i) {
      LoopbackPeer p(port);
      p.send(std::string(10, 'z'));
    }
  });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { most = std::max(most.load(), r.endpoint.openConnections()); });
  watch.start(1);
  const std::optional<std::string> heard = whileServing([&] {
    LoopbackPeer engine(port);
    engine.send(gated(token, title, 0, "menuAcknexClose"));
    return engine.untilClosed(5000);
  });
  stop = true;
  whileServing([&] {
    flood.join();
    return true;
  });
  watch.stop();

  EXPECT_EQ(heard, "Y" + le32(40));
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0].bytes, QByteArray("menuAcknexClose"));
  EXPECT_LE(most.load(), CopyDataLoopbackEndpoint::maxConnections);
}

TEST(CopyDataLoopback, ListensOnLoopbackOnly) {
  CopyDataLoopbackEndpoint endpoint;
  ASSERT_TRUE(endpoint.setTitle(QByteArray::fromStdString(title)));
  // The listening socket's own address, as the kernel lists it: 127.0.0.1 and no wildcard.
  bool found = false;
  char hexPort[8];
  std::snprintf(hexPort, sizeof hexPort, "%04X", endpoint.port());
  FILE* tcp = std::fopen("/proc/net/tcp", "r");
  ASSERT_NE(tcp, nullptr);
  char line[512];
  for (int lines = 0; lines < 100000 && std::fgets(line, sizeof line, tcp); ++lines) {
    const std::string l(line);
    // "sl local_address rem_address st ...": a listener is state 0A.
    if (l.find(std::string(":") + hexPort + " 00000000:0000 0A") == std::string::npos) continue;
    found = true;
    EXPECT_NE(l.find("0100007F:" + std::string(hexPort)), std::string::npos) << l;
  }
  std::fclose(tcp);
  EXPECT_TRUE(found);
}

}  // namespace
