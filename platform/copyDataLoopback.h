#pragma once
#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/copyData.h"

// The copy-data endpoint for a Windows engine. Wine's sockets know no socket files, so a plug-in built
// for Windows reaches the menu over TCP on 127.0.0.1 instead, at a port it finds, with a token, in the
// engine's environment (see engineLaunch). A peer's connection carries one record, after a gate:
//   token (32 ASCII bytes), title length (u32 LE, at most maxTitleBytes), title bytes,
//   dwData (u32 LE), cbData (u32 LE), cbData bytes.
// A wrong or missing token: the connection is closed without a byte. Another title than ours: 'N',
// then closed. Otherwise 'Y' at once, the handler, its 4-byte result, and closed.
//
// Why no other user can use it, though any local process can connect to a loopback port: nothing is
// listened for beyond 127.0.0.1, so the port is not reachable from another machine; the token is 128
// random bits, fresh for every engine start (the one before is revoked), and travels only through the
// engine process's environment, which only its own user and root can read (/proc/<pid>/environ is
// 0400); and every record is checked against it, in constant time so that a stranger cannot learn it a
// byte at a time. Without it a peer gets no byte out of us and cannot make the menu act. A stranger
// cannot keep the engine out either: the bounds of every copy-data endpoint (the deadline for a whole
// record, the caps, the places and who gives his up) hold here too.
namespace platform {

class CopyDataLoopbackEndpoint : public CopyDataServer {
 public:
  static constexpr size_t tokenChars = 32;
  static constexpr uint32_t maxTitleBytes = 1024;

  explicit CopyDataLoopbackEndpoint(QObject* parent = nullptr);
  ~CopyDataLoopbackEndpoint() override;

  // Answers to title (the exact bytes a sender seeks) from now on, and to no earlier one. The first call
  // starts listening, on a port that then stays for the endpoint's life, so that a running engine's
  // port stays good whatever happens to the title. False, with errorString(), when no port could be
  // had; a later call tries again.
  bool setTitle(const QByteArray& title);
  // A window title as the player sees it, in Windows-1252 like every text a sender could hold.
  bool setTitle(const QString& title);
  QByteArray title() const { return title_; }

  // The port on 127.0.0.1 while listening, else 0.
  uint16_t port() const { return port_; }

  // A fresh token, 16 random bytes as 32 lower-case hex characters, which from now on is the only one
  // accepted. Empty, with errorString(), when the system has no random bytes for us; then no token is.
  std::string issueToken();
  // From now on no token is accepted.
  void revokeToken();

 protected:
  bool admits(int fd) const override;
  CopyDataGate openGate(std::string_view received) const override;
  bool answersOnce() const override { return true; }

 private:
  bool listen();
  bool tokenMatches(std::string_view offered) const;

  QByteArray title_;
  std::array<char, tokenChars> token_{};
  bool hasToken_ = false;
  uint16_t port_ = 0;
};

}  // namespace platform
