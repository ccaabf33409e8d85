#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>

#include "copyDataTesting.h"
#include "platform/copyData.h"
#include "platform/copyDataSend.h"

namespace {

const bool scoped = (scopeCopyDataToThisProcess("plugin_test"), true);

using Var = int32_t;
using Notification = Var (*)();

constexpr char noRecipient[] = "sendCopyData - [100a] no recipient menu was found!";

// The library, loaded once as the engine loads it: by path, symbols looked up by name.
void* library() {
  static void* handle = ::dlopen(PONTEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <class F>
F entry(const char* name) {
  return reinterpret_cast<F>(::dlsym(library(), name));
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  ::pclose(p);
  return out;
}

struct NotificationCase {
  const char* function;
  QByteArray text;  // as it must arrive, zero byte included
};

const NotificationCase notifications[] = {
    {"Pontel_sendAcknexStarted", QByteArray("menuAcknexStarted", 18)},
    {"Pontel_sendAcknexRestart", QByteArray("menuAcknexRestart", 18)},
    {"Pontel_sendAcknexClose", QByteArray("menuAcknexClose", 16)},
};

TEST(Pontel, TheEngineEntryTakesTheInterfaceRecordAndAnswers511) {
  ASSERT_NE(library(), nullptr) << ::dlerror();
  const auto a5 = entry<Var (*)(void*)>("A5_DLLAPI");
  ASSERT_NE(a5, nullptr);
  int engineRecord[4] = {};
  EXPECT_EQ(a5(engineRecord), 511);
}

TEST(Pontel, EachNotificationReachesTheMenuAsItsTextWithTheZeroByte) {
  ASSERT_NE(library(), nullptr) << ::dlerror();
  RecordingEndpoint menu("varnix menu");
  for (const NotificationCase& c : notifications) {
    SCOPED_TRACE(c.function);
    const auto notify = entry<Notification>(c.function);
    ASSERT_NE(notify, nullptr);
    menu.got.clear();
    EXPECT_EQ(whileServing(notify), 1024);
    ASSERT_EQ(menu.got.size(), 1u);
    EXPECT_EQ(menu.got[0].dwData, 0u);
    EXPECT_EQ(menu.got[0].bytes.size(), c.text.size());  // cbData
    EXPECT_EQ(menu.got[0].bytes, c.text);
  }
}

TEST(Pontel, WithoutTheMenuEveryNotificationShowsTheNoRecipientMessageAndAnswersMinus1024) {
  ASSERT_NE(library(), nullptr) << ::dlerror();
  // No menu at all, and a menu whose title was localised: neither is found.
  for (const bool localisedMenu : {false, true}) {
    SCOPED_TRACE(localisedMenu ? "localised title" : "no menu");
    std::optional<RecordingEndpoint> other;
    if (localisedMenu) other.emplace("Varnix Men\xfc");
    for (const NotificationCase& c : notifications) {
      SCOPED_TRACE(c.function);
      testing::internal::CaptureStderr();
      const Var result = whileServing(entry<Notification>(c.function));
      const std::string shown = testing::internal::GetCapturedStderr();
      EXPECT_EQ(result, -1024);
      EXPECT_NE(shown.find(noRecipient), std::string::npos) << shown;
    }
    if (other) {
      EXPECT_TRUE(other->got.empty());
    }
  }
}

TEST(Pontel, ABusyMenuStillCountsAsFoundAndTheEngineIsReleasedAfterItsTimeout) {
  ASSERT_NE(library(), nullptr) << ::dlerror();
  // The menu pauses on each notification for longer than the engine waits.
  RecordingEndpoint menu("varnix menu", 0, 3000);
  const auto close = entry<Notification>("Pontel_sendAcknexClose");
  struct Outcome {
    Var result;
    std::chrono::milliseconds took;
  };
  const Outcome outcome = whileServing([close] {
    const auto start = std::chrono::steady_clock::now();
    const Var r = close();
    return Outcome{r, std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)};
  });
  EXPECT_EQ(outcome.result, 1024);
  EXPECT_LT(outcome.took.count(), 2000);
  // The menu handled the record all the same, after the engine had moved on.
  serveUntil([&] { return !menu.got.empty(); }, 5000);
  ASSERT_EQ(menu.got.size(), 1u);
  EXPECT_EQ(menu.got[0].bytes, QByteArray("menuAcknexClose", 16));
}

// Someone else listens where our menu would: a process of another user (nobody), on a socket made in
// our folder and handed over, as only root can arrange. The engine must not tell it anything.
TEST(Pontel, AListenerOfAnotherUserIsNoMenuAndHearsNothing) {
  ASSERT_NE(library(), nullptr) << ::dlerror();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run a listener as another user";
  constexpr uid_t nobody = 65534;
  std::string error;
  const std::string path = platform::copyDataSocketPath("varnix menu", error);
  ASSERT_FALSE(path.empty()) << error;
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.data(), path.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
  int ready[2], heard[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(heard), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The listening socket's user is the one that calls listen(): from here on, nobody.
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0 || ::listen(listener, 4) != 0) ::_exit(2);
    (void)::write(ready[1], "r", 1);
    char count = 0;
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 5000) == 1) {
      const int c = ::accept(listener, nullptr, nullptr);
      char buffer[64];
      pollfd q{c, POLLIN, 0};
      while (::poll(&q, 1, 1000) == 1) {
        const ssize_t n = ::read(c, buffer, sizeof buffer);
        if (n <= 0) break;
        count = char(count + n);
      }
    }
    (void)::write(heard[1], &count, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  testing::internal::CaptureStderr();
  const Var result = entry<Notification>("Pontel_sendAcknexStarted")();
  const std::string shown = testing::internal::GetCapturedStderr();
  char count = -1;
  pollfd p{heard[0], POLLIN, 0};
  if (::poll(&p, 1, 5000) == 1) (void)::read(heard[0], &count, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (const int fd : {listener, ready[0], ready[1], heard[0], heard[1]}) ::close(fd);
  ::unlink(path.c_str());

  EXPECT_EQ(result, -1024);
  EXPECT_NE(shown.find(noRecipient), std::string::npos) << shown;
  EXPECT_EQ(count, 0) << "bytes the other user received";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(Pontel, TheLibraryExportsExactlyItsFourEntriesAndNeedsNoQt) {
  const std::string symbols = run(std::string(NM_TOOL) + " -D --defined-only '" PONTEL_LIBRARY "'");
  std::set<std::string> names;
  size_t start = 0;
  while (start < symbols.size()) {
    const size_t end = std::min(symbols.find('\n', start), symbols.size());
    const std::string line = symbols.substr(start, end - start);
    start = end + 1;
    const size_t blank = line.rfind(' ');
    if (!line.empty()) names.insert(line.substr(blank + 1));
  }
  EXPECT_EQ(names, (std::set<std::string>{"A5_DLLAPI", "Pontel_sendAcknexStarted",
                                          "Pontel_sendAcknexRestart", "Pontel_sendAcknexClose"}))
      << symbols;

  const std::string headers = run(std::string(OBJDUMP_TOOL) + " -p '" PONTEL_LIBRARY "'");
  ASSERT_NE(headers.find("NEEDED"), std::string::npos) << headers;
  EXPECT_EQ(headers.find("libQt"), std::string::npos) << headers;
}

}  // namespace
