#include "menu_main.h"

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "menu_const.h"
#include "platform/copyDataSend.h"

namespace pontel {
namespace {

// The record the menu receives: dwData, cbData and the text.
struct CopyDataRecord {
  uint32_t dwData;
  uint32_t cbData;
  const void* lpData;
};

// The engine's message box, and the text of the error the sender met: the only parts of the plug-in
// that differ between Windows and Linux.
#ifdef _WIN32
// Named by tests, which run the engine's side with nobody at the screen: the box text is appended to
// that file instead of shown. The game's own thread must never wait on a box nobody sees, and a
// test must see exactly what the player would have read.
constexpr char boxLogVariable[] = "VARNIX_PONTEL_BOX_LOG";

void messageBox(const std::string& text) {
  if (const char* log = std::getenv(boxLogVariable); log && *log) {
    if (std::FILE* f = std::fopen(log, "ab")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fputc('\n', f);
      std::fclose(f);
    }
    return;
  }
  ::MessageBoxA(nullptr, text.c_str(), "Pontel", MB_OK);
}

// Winsock keeps its error per thread; the system's own text for it, without the line break the
// system ends it with.
std::string lastErrorText() {
  const DWORD code = DWORD(::WSAGetLastError());
  char buffer[512] = {};
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             0, buffer, sizeof buffer, nullptr);
  while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == ' ')) --n;
  if (n == 0) return "error " + std::to_string(code);
  return std::string(buffer, n);
}
#else
// Ours goes to standard error and never waits: a game script calls us on the engine's own thread,
// and nobody may be there to press OK. A pipe that is full drops the text rather than stall the game.
void messageBox(const std::string& text) {
  pollfd p{STDERR_FILENO, POLLOUT, 0};
  if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return;
  const std::string line = text + "\n";
  ssize_t n;
  do {
    n = ::write(STDERR_FILENO, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
}

std::string lastErrorText() { return std::strerror(errno); }
#endif

// Finding the window and sending to it are one step on this platform: an endpoint that nobody
// registered under the title refuses the connection, and one run by another user is not our menu.
bool sendCopyData(const char* windowTitle, const CopyDataRecord& record) {
  const int result = platform::sendCopyData(windowTitle, record.dwData, record.lpData, record.cbData,
                                            sendTimeoutMs);
  if (result == platform::copyDataNotFound) {
    messageBox(msgNoRecipient);
    return false;
  }
  if (result == platform::copyDataFailed) {
    messageBox(std::string(msgSendFailed) + lastErrorText());
  }
  return true;
}

}  // namespace

bool sendToMenu(const char* text) {
  const CopyDataRecord record{0, uint32_t(std::strlen(text) + 1), text};
  return sendCopyData(menuTitle, record);
}

}  // namespace pontel
