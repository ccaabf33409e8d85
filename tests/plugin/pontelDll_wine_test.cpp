// Pontel.dll as a Windows engine loads it, under wine64: pontelCall.exe loads the library by name from
// its own folder, finds an export by name and by ordinal and calls it, against a stand-in for the
// menu's loopback endpoint that keeps to the menu's side of the channel (token first, then the title,
// then the record; silence on a wrong token, 'N' on another title, else 'Y' and the handler's result).
// Run by underWine.sh, which makes the Wine prefix and names Wine and pontelCall.exe; the 64-bit library
// is the one under test, since wine64 runs no 32-bit program.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "testSupport.h"

namespace {

constexpr char noRecipient[] = "sendCopyData - [100a] no recipient menu was found!\n";
constexpr char goodToken[] = "0123456789abcdef0123456789abcdef";
constexpr char otherToken[] = "fedcba9876543210fedcba9876543210";

// What the stand-in menu read from the one connection it took.
struct Seen {
  bool connected = false;
  std::string token, title;
  uint32_t dwData = 0, cbData = 0;
  std::string data;
};

// How the stand-in menu behaves towards a sender that got past the token.
enum class Menu {
  answers,        // 'Y', then the handler's result at once
  otherTitle,     // its title is not the one sought: 'N'
  neverAnswers,   // 'Y', then nothing until the sender gives up
};

// The menu's loopback endpoint for one connection, on a thread of its own; every wait bounded.
class MenuEndpoint {
 public:
  MenuEndpoint(std::string token, Menu menu) : token_(std::move(token)), menu_(menu) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no loopback listener";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~MenuEndpoint() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  int port() const { return port_; }
  // What it saw; call once the sender is done.
  Seen seen() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  bool waitReadable(int fd, int ms) {
    for (int waited = 0; waited < ms && !stop_; waited += 20) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  bool readExactly(int fd, std::string& out, size_t n) {
    out.clear();
    char buffer[256];
    while (out.size() < n) {
      if (!waitReadable(fd, 5000)) return false;
      const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, n - out.size()), 0);
      if (got <= 0) return false;
      out.append(buffer, size_t(got));
    }
    return true;
  }
  bool readLe32(int fd, uint32_t& v) {
    std::string b;
    if (!readExactly(fd, b, 4)) return false;
    v = uint32_t(uint8_t(b[0])) | uint32_t(uint8_t(b[1])) << 8 | uint32_t(uint8_t(b[2])) << 16 |
        uint32_t(uint8_t(b[3])) << 24;
    return true;
  }
  void serve() {
    // Long enough for Wine to start the program; the test ends it sooner once the sender is done.
    if (!waitReadable(listener_, 20000)) return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    seen_.connected = true;
    handle(fd);
    ::close(fd);
  }
  void handle(int fd) {
    if (!readExactly(fd, seen_.token, 32) || seen_.token != token_) return;  // not a word
    uint32_t titleBytes = 0;
    if (!readLe32(fd, titleBytes) || titleBytes > 1024 || !readExactly(fd, seen_.title, titleBytes)) return;
    const std::string title = menu_ == Menu::otherTitle ? "another menu" : "varnix menu";
    if (seen_.title != title) {
      (void)::send(fd, "N", 1, MSG_NOSIGNAL);
      return;
    }
    if (!readLe32(fd, seen_.dwData) || !readLe32(fd, seen_.cbData) || seen_.cbData > 65536 ||
        !readExactly(fd, seen_.data, seen_.cbData)) {
      return;
    }
    (void)::send(fd, "Y", 1, MSG_NOSIGNAL);
    if (menu_ == Menu::neverAnswers) {
      // Held open and silent until the sender has gone or the test is over.
      std::string rest;
      (void)readExactly(fd, rest, 1);
      return;
    }
    const char result[4] = {1, 0, 0, 0};
    (void)::send(fd, result, sizeof result, MSG_NOSIGNAL);
  }

  std::string token_;
  Menu menu_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  Seen seen_;
};

struct Call {
  bool ran = false;
  int result = 0;
  long long ms = 0;
  std::string boxes;  // every message box's text, one a line
  std::string error;
};

// Wine's drive Z: is the Unix root.
std::string windowsPath(const QString& path) { return "Z:" + QString(path).replace('/', '\\').toStdString(); }

class PontelDll : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("MENU_WINE") || !std::getenv("MENU_WINDOWS_PROGRAM")) {
      GTEST_SKIP() << "runs under tests/support/underWine.sh, which names Wine and the Windows program";
    }
    if (std::string(PONTEL_DLL64).empty()) GTEST_SKIP() << "the 64-bit Pontel.dll is not built here";
    // The engine's folder: the caller and the library side by side, as the engine and its plug-in.
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(std::getenv("MENU_WINDOWS_PROGRAM")),
                            folder.filePath("pontelCall.exe")));
    ASSERT_TRUE(QFile::copy(PONTEL_DLL64, folder.filePath("Pontel.dll")));
  }

  // Calls the export in a Windows process whose environment holds port and token when given.
  Call call(const char* name, int ordinal, std::optional<std::string> port, std::optional<std::string> token) {
    Call c;
    const QString boxLog = folder.filePath("boxes.txt");
    QFile::remove(boxLog);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("VARNIX_MENU_PORT");
    env.remove("VARNIX_MENU_TOKEN");
    if (port) env.insert("VARNIX_MENU_PORT", QString::fromStdString(*port));
    if (token) env.insert("VARNIX_MENU_TOKEN", QString::fromStdString(*token));
    env.insert("VARNIX_PONTEL_BOX_LOG", QString::fromStdString(windowsPath(boxLog)));
    QProcess wine;
    wine.setProcessEnvironment(env);
    wine.setWorkingDirectory(folder.path());
    wine.start(QString::fromLocal8Bit(std::getenv("MENU_WINE")),
               {folder.filePath("pontelCall.exe"), name, QString::number(ordinal)});
    const bool finished = wine.waitForFinished(30000);
    if (!finished) {
      wine.kill();
      wine.waitForFinished(5000);
    }
    c.error = wine.readAllStandardError().toStdString();
    const QByteArray out = wine.readAllStandardOutput();
    c.ran = finished && wine.exitStatus() == QProcess::NormalExit && wine.exitCode() == 0 &&
            std::sscanf(out.constData(), "%d %lld", &c.result, &c.ms) == 2;
    QFile boxes(boxLog);
    if (boxes.open(QIODevice::ReadOnly)) c.boxes = boxes.readAll().toStdString();
    return c;
  }

  QTemporaryDir folder;
};

struct Export {
  const char* name;
  int ordinal;
  std::string text;  // as it must arrive, zero byte included
};

const Export notifications[] = {
    {"Pontel_sendAcknexStarted", 2, std::string("menuAcknexStarted", 18)},
    {"Pontel_sendAcknexRestart", 3, std::string("menuAcknexRestart", 18)},
    {"Pontel_sendAcknexClose", 4, std::string("menuAcknexClose", 16)},
};

TEST_F(PontelDll, TheEngineEntryFoundByNameAndOrdinalAnswers511) {
  const Call c = call("A5_DLLAPI", 1, std::nullopt, std::nullopt);
  ASSERT_TRUE(c.ran) << c.error;
  EXPECT_EQ(c.result, 511);
  EXPECT_EQ(c.boxes, "");
}

TEST_F(PontelDll, EachNotificationReachesTheMenuAsItsRecordAndReturns1024) {
  for (const Export& e : notifications) {
    SCOPED_TRACE(e.name);
    MenuEndpoint menu(goodToken, Menu::answers);
    const Call c = call(e.name, e.ordinal, std::to_string(menu.port()), goodToken);
    ASSERT_TRUE(c.ran) << c.error;
    EXPECT_EQ(c.result, 1024);
    EXPECT_EQ(c.boxes, "");
    const Seen seen = menu.seen();
    EXPECT_EQ(seen.token, goodToken);
    EXPECT_EQ(seen.title, "varnix menu");
    EXPECT_EQ(seen.dwData, 0u);
    EXPECT_EQ(seen.cbData, e.text.size());
    EXPECT_EQ(seen.data, e.text);
  }
}

// Every way of not finding the menu: the call returns -1024 and shows the [100a] box; where the menu's
// endpoint is there, it learns no record.
TEST_F(PontelDll, NoMenuOfOursMeansMinus1024AndTheNoRecipientBox) {
  struct Case {
    const char* what;
    std::optional<Menu> menu;  // no endpoint listening at all when empty
    std::optional<std::string> port;  // the endpoint's port when empty and there is one
    std::optional<std::string> token;
    bool withPort;  // whether the engine's environment names a port
    bool connects;  // whether the sender may reach the endpoint at all
  };
  const Case cases[] = {
      {"a wrong token: the menu closes without a word", Menu::answers, std::nullopt, otherToken, true, true},
      {"another title: the menu says N", Menu::otherTitle, std::nullopt, goodToken, true, true},
      {"nobody listens on the port", std::nullopt, std::to_string(freeLoopbackPort()), goodToken, true, false},
      {"no menu started this engine: no variables", Menu::answers, std::nullopt, std::nullopt, false, false},
      {"a token that is no token", Menu::answers, std::nullopt, std::string("0123456789ABCDEF0123456789ABCDEF"), true, false},
      {"a port that is no port", Menu::answers, std::string("12ab"), goodToken, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::optional<MenuEndpoint> menu;
    if (k.menu) menu.emplace(goodToken, *k.menu);
    std::optional<std::string> port = k.port;
    if (!port && menu && k.withPort) port = std::to_string(menu->port());
    const Call c = call("Pontel_sendAcknexClose", 4, port, k.token);
    ASSERT_TRUE(c.ran) << c.error;
    EXPECT_EQ(c.result, -1024);
    EXPECT_EQ(c.boxes, noRecipient);
    if (menu) {
      const Seen seen = menu->seen();
      if (!k.connects) {
        EXPECT_FALSE(seen.connected);
      }
      EXPECT_EQ(seen.data, "") << "the record reached a menu that did not accept it";
    }
  }
}

// A menu that took the record but is slow to handle it: the engine carries on after the plug-in's
// 450 ms and still counts the menu found.
TEST_F(PontelDll, AMenuThatNeverAnswersStillCountsFoundAndTheCallEndsInTime) {
  MenuEndpoint menu(goodToken, Menu::neverAnswers);
  const Call c = call("Pontel_sendAcknexStarted", 2, std::to_string(menu.port()), goodToken);
  ASSERT_TRUE(c.ran) << c.error;
  EXPECT_EQ(c.result, 1024);
  EXPECT_EQ(c.boxes, "");
  EXPECT_GE(c.ms, 400) << "it did not wait for the menu's answer";
  EXPECT_LT(c.ms, 2000) << "it waited far beyond its time";
  EXPECT_EQ(menu.seen().data, std::string("menuAcknexStarted", 18));
}

}  // namespace
