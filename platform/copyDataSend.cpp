#include "copyDataSend.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/runtimeFolder.h"

namespace platform {
namespace {

constexpr char namePrefix[] = "varnix-copydata-";
// sun_path holds 108 bytes, the terminating zero byte included.
constexpr size_t maxPathBytes = sizeof(sockaddr_un::sun_path) - 1;
constexpr size_t hashedTitlePrefix = 16;
constexpr size_t hashDigits = 16;

void appendHex(std::string& out, std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
}

uint64_t fnv1a64(std::string_view bytes, uint64_t h = 0xcbf29ce484222325ull) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

int64_t nowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int remainingMs(int64_t deadline) {
  const int64_t left = deadline - nowMs();
  return left > 0 ? int(left) : 0;
}

// Waits until fd is ready for events or the deadline passes; false (errno ETIMEDOUT) on the latter.
bool waitFor(int fd, short events, int64_t deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, remainingMs(deadline));
    if (n > 0) return true;
    if (n == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) return false;
  }
}

// Sends every byte of the pieces, in one call when the socket takes them all (it nearly always does:
// a notification is a few bytes), so the endpoint finds the record whole when it first looks.
bool sendAll(int fd, iovec* pieces, int count, int64_t deadline) {
  while (count > 0) {
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = size_t(count);
    const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(fd, POLLOUT, deadline)) return false;
      continue;
    }
    if (n <= 0) return false;
    size_t done = size_t(n);
    while (count > 0 && done >= pieces->iov_len) {
      done -= pieces->iov_len;
      ++pieces;
      --count;
    }
    if (count > 0) {
      pieces->iov_base = static_cast<char*>(pieces->iov_base) + done;
      pieces->iov_len -= done;
    }
  }
  return true;
}

// Connects to the socket file: copyDataSent when connected, copyDataNotFound when nobody listens
// there, copyDataFailed (errno set) otherwise. A listener whose queue is full is retried until the
// deadline, as a busy window is still a window.
int connectTo(int fd, const std::string& path, int64_t deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  for (;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return copyDataSent;
    if (errno == ECONNREFUSED || errno == ENOENT) return copyDataNotFound;
    if (errno == EINTR) continue;
    if (errno == EINPROGRESS) {
      if (!waitFor(fd, POLLOUT, deadline)) return copyDataFailed;
      int error = 0;
      socklen_t size = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return copyDataFailed;
      if (error == 0) return copyDataSent;
      errno = error;
      return error == ECONNREFUSED ? copyDataNotFound : copyDataFailed;
    }
    if (errno != EAGAIN) return copyDataFailed;
    if (remainingMs(deadline) == 0) {
      errno = ETIMEDOUT;
      return copyDataFailed;
    }
    timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

// The kernel's word on who made the listening socket we reached.
bool listenerIs(int fd, uid_t uid) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof credentials && credentials.uid == uid;
}

void putLe32(unsigned char* out, uint32_t v) {
  out[0] = static_cast<unsigned char>(v);
  out[1] = static_cast<unsigned char>(v >> 8);
  out[2] = static_cast<unsigned char>(v >> 16);
  out[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

std::string copyDataSocketPath(std::string_view folder, std::string_view title, std::string_view scope) {
  const std::string head = std::string(folder) + "/" + namePrefix;
  std::string body;
  appendHex(body, title);
  if (!scope.empty()) {
    body += '.';
    appendHex(body, scope);
  }
  if (head.size() + body.size() <= maxPathBytes) return head + body;
  // Long titles keep as much of a readable start as fits; the hash covers every byte of title and
  // scope, and the separator keeps ("ab", "c") apart from ("a", "bc").
  if (head.size() + 1 + hashDigits > maxPathBytes) return "";
  const size_t prefix = std::min({hashedTitlePrefix, title.size(), (maxPathBytes - head.size() - 1 - hashDigits) / 2});
  body.clear();
  appendHex(body, title.substr(0, prefix));
  body += '~';
  const uint64_t h = fnv1a64(scope, fnv1a64(std::string_view("\0", 1), fnv1a64(title)));
  for (int shift = 56; shift >= 0; shift -= 8) {
    const char byte = static_cast<char>((h >> shift) & 0xff);
    appendHex(body, std::string_view(&byte, 1));
  }
  return head + body;
}

namespace {

std::string socketPathOf(std::string_view title, uid_t uid, std::string& error) {
  const RuntimeFolder folder = privateRuntimeFolder(uid);
  if (!folder) {
    error = folder.error;
    return "";
  }
  const char* scope = std::getenv(copyDataScopeVariable);
  std::string path = copyDataSocketPath(folder.path, title, scope ? scope : "");
  error = path.empty() ? "the private runtime folder's name is too long for a socket: " + folder.path : "";
  return path;
}

}  // namespace

std::string copyDataSocketPath(std::string_view title, std::string& error) {
  return socketPathOf(title, ::geteuid(), error);
}

int sendCopyData(const char* title, uint32_t dwData, const void* data, uint32_t cbData, int timeoutMs,
                 uid_t listenerUid) {
  const int64_t deadline = nowMs() + (timeoutMs > 0 ? timeoutMs : 0);
  if (!data && cbData > 0) {
    errno = EINVAL;
    return copyDataFailed;
  }
  // Asked once: the folder and the listener are both checked against the same user.
  const uid_t me = ::geteuid();
  if (listenerUid == copyDataOwnUser) listenerUid = me;
  std::string error;
  const std::string path = socketPathOf(title ? title : "", me, error);
  if (path.empty()) {
    // No private folder, so no menu of ours can be listening.
    errno = ENOENT;
    return copyDataNotFound;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return copyDataFailed;

  int result = connectTo(fd, path, deadline);
  if (result == copyDataSent && !listenerIs(fd, listenerUid)) {
    // Whoever listens there is not our menu: it learns nothing, not even the text.
    result = copyDataNotFound;
    errno = EPERM;
  }
  if (result == copyDataSent) {
    unsigned char header[8];
    putLe32(header, dwData);
    putLe32(header + 4, cbData);
    iovec pieces[2] = {{header, sizeof header}, {const_cast<void*>(data), cbData}};
    if (!sendAll(fd, pieces, cbData > 0 ? 2 : 1, deadline)) {
      result = copyDataFailed;
    } else {
      // The endpoint answers once its handler is done. We wait for that only as long as the
      // deadline allows and do not look at it: a slow menu still gets the record. Nor is it read: a
      // local stream socket closed with bytes unread just drops them, it resets nothing.
      (void)waitFor(fd, POLLIN, deadline);
    }
  }
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return result;
}

}  // namespace platform
