#include "errorMessages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/localTime.h"
#include "platform/fileOps.h"
#include "platform/programFolder.h"

namespace settings {
namespace {

constexpr std::string_view rule = "//---------------------------------------------------------------------";

std::mutex logLock;

bool appendAll(const std::string& path, const std::string& entry) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const char* p = entry.data();
  size_t left = entry.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

}  // namespace

std::string formatLogEntry(std::string_view message, std::string_view when) {
  std::string e;
  e.reserve(message.size() + 2 * rule.size() + when.size() + 24);
  e.append(rule).append("\r\n");
  e.append("// from: ").append(when).append("\r\n");
  e.append(rule).append("\r\n");
  e.append(message).append("\r\n");
  e.append("\r\n\r\n");
  return e;
}

bool errorLog(std::string_view message) {
  const std::string path = platform::programPath("menuError.log");
  std::lock_guard lock(logLock);
  const std::string entry = formatLogEntry(message, platform::shortDateLongTimeNow());
  if (appendAll(path, entry)) return true;
  const int err = errno;
  // The entry must not vanish silently: a support reader still finds it in the terminal's output.
  std::fprintf(stderr, "menu: cannot write %s (%s); the entry was:\n%s", path.c_str(),
               platform::systemErrorText(err).c_str(), entry.c_str());
  return false;
}

}  // namespace settings
