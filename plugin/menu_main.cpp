#include "menu_main.h"

#include <poll.h>
#include <unistd.h>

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

// The engine's message box. Ours goes to standard error and never waits: a game script calls us on
// the engine's own thread, and nobody may be there to press OK. A pipe that is full drops the text
// rather than stall the game.
void messageBox(const std::string& text) {
  pollfd p{STDERR_FILENO, POLLOUT, 0};
  if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return;
  const std::string line = text + "\n";
  ssize_t n;
  do {
    n = ::write(STDERR_FILENO, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
}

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
    messageBox(std::string(msgSendFailed) + std::strerror(errno));
  }
  return true;
}

}  // namespace

bool sendToMenu(const char* text) {
  const CopyDataRecord record{0, uint32_t(std::strlen(text) + 1), text};
  return sendCopyData(menuTitle, record);
}

}  // namespace pontel
