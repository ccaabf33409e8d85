// The sending half of the copy-data channel for the Windows plug-in (Pontel.dll), which runs inside a
// Windows engine under Wine. Wine's Winsock has no Unix-domain sockets, so the menu's socket file is out
// of reach; the menu also listens on loopback TCP for the engine it started, and this file speaks that.
//
// When the menu starts a Windows engine it makes a fresh token of 128 random bits and hands it, with
// the port of its loopback endpoint, to that engine alone through its environment:
// VARNIX_MENU_PORT (decimal) and VARNIX_MENU_TOKEN (32 lower-case hex digits). Only the latest start's
// token is good. Why nobody else can use the channel: the port listens on 127.0.0.1 only; the token
// travels only in the engine process's environment, which only its own user (and root) can read
// (/proc/<pid>/environ is 0400); every record carries it and the menu checks it. Another user can
// connect but gets nothing without the token and cannot make the menu act.
//
// A record on the wire: the token (32 bytes), the title sought (u32 little-endian length, then its
// bytes), dwData (u32 LE), cbData (u32 LE) and cbData bytes. The menu closes without a word on a wrong
// token, answers 'N' when the title is not its current one, or 'Y' at once and then the handler's
// 4-byte result.
//
// Winsock only, no C++ runtime state: the engine may call us from any thread, at any time.
#include "copyDataSend.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

constexpr char portVariable[] = "VARNIX_MENU_PORT";
constexpr char tokenVariable[] = "VARNIX_MENU_TOKEN";
constexpr size_t tokenBytes = 32;
// The menu refuses anything larger; a title that long is no menu's title.
constexpr size_t maxTitleBytes = 1024;
constexpr uint32_t maxDataBytes = 65536;

ULONGLONG nowMs() { return ::GetTickCount64(); }

int remainingMs(ULONGLONG deadline) {
  const ULONGLONG now = nowMs();
  return now < deadline ? int(deadline - now) : 0;
}

// The environment variable's text, empty when it is missing or longer than any good value.
std::string environment(const char* name) {
  char buffer[64];
  const DWORD n = ::GetEnvironmentVariableA(name, buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// 1…65535 written in decimal digits only; 0 for anything else.
u_short portOf(const std::string& text) {
  if (text.empty() || text.size() > 5) return 0;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + unsigned(c - '0');
  }
  return value <= 65535 ? u_short(value) : 0;
}

bool isToken(const std::string& text) {
  if (text.size() != tokenBytes) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void putLe32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out += char((v >> shift) & 0xff);
}

enum class Ready { yes, timedOut, failed };

// Waits until the socket can be written (connected) or read, or the deadline passes.
Ready waitFor(SOCKET s, bool forWriting, ULONGLONG deadline) {
  fd_set wanted, failed;
  FD_ZERO(&wanted);
  FD_ZERO(&failed);
  FD_SET(s, &wanted);
  FD_SET(s, &failed);
  const int left = remainingMs(deadline);
  timeval wait{left / 1000, (left % 1000) * 1000};
  const int n = ::select(0, forWriting ? nullptr : &wanted, forWriting ? &wanted : nullptr, &failed, &wait);
  if (n == 0) return Ready::timedOut;
  if (n < 0 || FD_ISSET(s, &failed)) return Ready::failed;
  return Ready::yes;
}

// A connect that fails (refused: no menu on that port) or does not finish in time finds no window.
bool connectTo(SOCKET s, u_short port, ULONGLONG deadline) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(port);
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  if (::WSAGetLastError() != WSAEWOULDBLOCK) return false;
  if (waitFor(s, true, deadline) != Ready::yes) return false;
  int error = 0;
  int size = sizeof error;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) return false;
  return error == 0;
}

// Sends every byte; false with the Winsock error set (WSAETIMEDOUT when the deadline passed).
bool sendAll(SOCKET s, const std::string& bytes, ULONGLONG deadline) {
  size_t done = 0;
  while (done < bytes.size()) {
    const int n = ::send(s, bytes.data() + done, int(bytes.size() - done), 0);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n == SOCKET_ERROR && ::WSAGetLastError() != WSAEWOULDBLOCK) return false;
    const Ready ready = waitFor(s, true, deadline);
    if (ready == Ready::timedOut) ::WSASetLastError(WSAETIMEDOUT);
    if (ready != Ready::yes) return false;
  }
  return true;
}

// Reads up to size bytes until they are all in, the peer closes, or the deadline passes; how many came.
size_t receive(SOCKET s, char* out, size_t size, ULONGLONG deadline) {
  size_t got = 0;
  while (got < size) {
    const int n = ::recv(s, out + got, int(size - got), 0);
    if (n > 0) {
      got += size_t(n);
      continue;
    }
    if (n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK) break;
    if (waitFor(s, false, deadline) != Ready::yes) break;
  }
  return got;
}

int exchange(SOCKET s, u_short port, const std::string& record, ULONGLONG deadline) {
  u_long nonBlocking = 1;
  if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return copyDataFailed;
  if (!connectTo(s, port, deadline)) return copyDataNotFound;
  if (!sendAll(s, record, deadline)) return copyDataFailed;
  // Found only when the menu says so: a wrong token closes without a word, another title is 'N', and
  // a connection that ends or stays silent is no menu of ours either.
  char answer = 0;
  if (receive(s, &answer, 1, deadline) != 1 || answer != 'Y') return copyDataNotFound;
  // The menu runs its handler before the result comes; we wait only as long as the deadline allows
  // and do not look at it: a slow menu still gets the record.
  char result[4];
  (void)receive(s, result, sizeof result, deadline);
  return copyDataSent;
}

}  // namespace

int sendCopyData(const char* title, uint32_t dwData, const void* data, uint32_t cbData, int timeoutMs,
                 uid_t) {
  const ULONGLONG deadline = nowMs() + ULONGLONG(timeoutMs > 0 ? timeoutMs : 0);
  if ((!data && cbData > 0) || cbData > maxDataBytes) {
    // Winsock's error is the thread's system error; set without Winsock, which is not started yet.
    ::SetLastError(cbData > maxDataBytes ? WSAEMSGSIZE : WSAEINVAL);
    return copyDataFailed;
  }
  const size_t titleBytes = title ? std::strlen(title) : 0;
  // No menu started this engine (or not one that knows this channel), or it handed us nonsense.
  const u_short port = portOf(environment(portVariable));
  const std::string token = environment(tokenVariable);
  if (port == 0 || !isToken(token) || titleBytes > maxTitleBytes) return copyDataNotFound;

  std::string record = token;
  putLe32(record, uint32_t(titleBytes));
  record.append(title ? title : "", titleBytes);
  putLe32(record, dwData);
  putLe32(record, cbData);
  if (cbData > 0) record.append(static_cast<const char*>(data), cbData);

  // Winsock counts its users; the engine may have started it too, and our cleanup leaves it running.
  WSADATA wsa;
  if (const int failed = ::WSAStartup(MAKEWORD(2, 2), &wsa); failed != 0) {
    ::SetLastError(DWORD(failed));
    return copyDataFailed;
  }
  int result = copyDataFailed;
  int error = 0;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s != INVALID_SOCKET) {
    result = exchange(s, port, record, deadline);
    error = ::WSAGetLastError();
    ::closesocket(s);
  } else {
    error = ::WSAGetLastError();
  }
  ::WSACleanup();
  // The caller shows the error of the send, not whatever the cleanup left behind.
  ::SetLastError(DWORD(error));
  return result;
}

}  // namespace platform
