#include "copyDataLoopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp1252.h"
#include "platform/fileOps.h"

namespace platform {

namespace {

uint32_t le32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

}  // namespace

CopyDataLoopbackEndpoint::CopyDataLoopbackEndpoint(QObject* parent) : CopyDataServer(parent) {}

CopyDataLoopbackEndpoint::~CopyDataLoopbackEndpoint() {
  revokeToken();
  stopServing();
}

bool CopyDataLoopbackEndpoint::setTitle(const QString& title) {
  const std::string bytes = toCp1252(title);
  return setTitle(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

bool CopyDataLoopbackEndpoint::setTitle(const QByteArray& title) {
  title_ = title;
  return isListening() || listen();
}

bool CopyDataLoopbackEndpoint::listen() {
  error_.clear();
  const auto fail = [&](int fd) {
    error_ = QString::fromStdString("127.0.0.1: " + systemErrorText(errno));
    if (fd >= 0) ::close(fd);
    return false;
  };
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(-1);
  // Loopback only: the engine runs on this machine, and nobody elsewhere has any business here.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // whichever port is free; the engine learns it from its environment
  socklen_t length = sizeof address;
  // As at the socket file, a deep queue lets senders wait with their records when every place is taken.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return fail(fd);
  }
  port_ = ntohs(address.sin_port);
  serve(fd);
  return true;
}

std::string CopyDataLoopbackEndpoint::issueToken() {
  revokeToken();
  unsigned char random[tokenChars / 2];
  size_t got = 0;
  // getrandom gives at most 256 bytes without being cut short, except by a signal; a few tries bound it.
  for (int tries = 0; got < sizeof random && tries < 8; ++tries) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n > 0) got += size_t(n);
    else if (n < 0 && errno != EINTR) break;
  }
  if (got < sizeof random) {
    error_ = QString::fromStdString("no random bytes for a token: " + systemErrorText(errno));
    return {};
  }
  static constexpr char hex[] = "0123456789abcdef";
  for (size_t i = 0; i < sizeof random; ++i) {
    token_[2 * i] = hex[random[i] >> 4];
    token_[2 * i + 1] = hex[random[i] & 0xf];
  }
  hasToken_ = true;
  return std::string(token_.data(), token_.size());
}

void CopyDataLoopbackEndpoint::revokeToken() {
  hasToken_ = false;
  token_.fill('\0');
}

bool CopyDataLoopbackEndpoint::admits(int) const {
  // Any local process may knock; the token at the gate decides, record by record.
  return true;
}

bool CopyDataLoopbackEndpoint::tokenMatches(std::string_view offered) const {
  // Every byte is looked at whatever the first difference, so the time taken tells nothing about how
  // much of a guess was right.
  unsigned char difference = hasToken_ ? 0 : 1;
  for (size_t i = 0; i < tokenChars; ++i) {
    difference |= static_cast<unsigned char>(offered[i] ^ token_[i]);
  }
  return difference == 0;
}

CopyDataGate CopyDataLoopbackEndpoint::openGate(std::string_view received) const {
  using Verdict = CopyDataGate::Verdict;
  if (received.size() < tokenChars) return {};
  if (!tokenMatches(received.substr(0, tokenChars))) return {Verdict::refused};
  received.remove_prefix(tokenChars);
  if (received.size() < 4) return {};
  const uint32_t titleBytes = le32(received.data());
  if (titleBytes > maxTitleBytes) return {Verdict::refused};
  received.remove_prefix(4);
  if (received.size() < titleBytes) return {};
  if (received.substr(0, titleBytes) != std::string_view(title_.constData(), size_t(title_.size()))) {
    return {Verdict::elsewhere};
  }
  return {Verdict::open, tokenChars + 4 + titleBytes};
}

}  // namespace platform
