#pragma once
#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QSocketNotifier;

// The receiving half of the copy-data channel (the sender is copyDataSend.h): the engine's plug-in finds
// the menu by its window title, so the main window registers an endpoint under its current title and
// moves it whenever the title changes. The endpoint is a socket file in the user's private runtime
// folder and serves processes of its own user only. A Windows engine under Wine cannot reach a socket
// file; it has the loopback endpoint of copyDataLoopback.h, which shares everything below but the door.
//
// No peer may keep a real sender out: a record must be complete within a deadline from the connect,
// however busily its bytes trickle in, and when every place is taken, the longest-waiting peer that has
// not sent a whole record makes room for the newcomer. Senders that find no place at once wait in the
// kernel's queue, in the order they came, with their records; none is turned away.
namespace platform {

class CopyDataConnection;

// One record at the front of what a peer has sent: dwData and cbData (little-endian u32 each), then
// cbData bytes. Bytes after it belong to the next record.
struct CopyDataRecord {
  // refused: it announces more than maxRecordBytes; the peer is not a sender of ours.
  enum class Status { incomplete, whole, refused };
  Status status = Status::incomplete;
  uint32_t dwData = 0;
  uint32_t cbData = 0;
  std::string_view bytes;  // the record's data, when whole
  size_t size = 0;         // what the whole record takes, header included, when whole
};
CopyDataRecord parseCopyDataRecord(std::string_view received);

// What a peer must send before its first record, as an endpoint judges it.
struct CopyDataGate {
  // open: what came may be followed by records; refused: the peer is not one of ours and is dropped
  // without a word; elsewhere: the peer seeks another window and hears 'N'.
  enum class Verdict { incomplete, open, refused, elsewhere };
  Verdict verdict = Verdict::incomplete;
  size_t size = 0;  // what the gate took, when open
};

// What every copy-data endpoint shares: accepting peers, holding them to the bounds below, and handing
// their records to the handler one after another on the endpoint's thread. An endpoint adds where it
// listens, which peers it admits and what it asks of them before their records.
class CopyDataServer : public QObject {
  Q_OBJECT

 public:
  // Runs on the endpoint's thread (the UI thread for the main window), once per record and in the
  // order the records arrived; its result is the answer sent back.
  using Handler = std::function<uint32_t(uint32_t dwData, const QByteArray& bytes)>;

  // A notification is a few bytes. A record announcing more is not one of ours: the connection is
  // dropped before anything is read into memory.
  static constexpr uint32_t maxRecordBytes = 64u * 1024u;
  // Peers we serve at once; further ones wait in the kernel's queue.
  static constexpr int maxConnections = 16;
  // Milliseconds a peer has, from its connect or from our last answer, to send a whole record. Our
  // sender writes its record at once; a peer that has not is disconnected.
  static constexpr int defaultRecordDeadlineMs = 1000;
  // Milliseconds a peer without a whole record keeps its place when a newcomer needs one: long enough
  // for any sender of ours to have written its record after connecting.
  static constexpr int displaceAfterMs = 50;

  ~CopyDataServer() override;

  bool isListening() const { return listenFd_ >= 0; }
  QString errorString() const { return error_; }
  // Peers being served right now.
  int openConnections() const { return int(connections_.size()); }

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  void setRecordDeadline(int ms) { recordDeadlineMs_ = ms; }

 protected:
  explicit CopyDataServer(QObject* parent);

  // Accepts peers on fd, a non-blocking listening socket, which the server owns from now on.
  void serve(int listenFd);
  // Closes the listening socket; connections already accepted are still served.
  void stopServing();

  // Whether a peer just accepted on fd may stay.
  virtual bool admits(int fd) const = 0;
  // What the peer has sent so far, judged before its first record; by default nothing is asked.
  virtual CopyDataGate openGate(std::string_view received) const;
  // True: a peer has one record, hears 'Y' as soon as it is whole, then its answer, and is closed.
  virtual bool answersOnce() const { return false; }

  QString error_;

 private:
  friend class CopyDataConnection;

  void acceptPending();
  bool makeRoom();
  void forget(CopyDataConnection* connection);

  int listenFd_ = -1;
  QSocketNotifier* listenNotifier_ = nullptr;
  QTimer resumeAccepting_;
  QList<CopyDataConnection*> connections_;  // oldest first
  Handler handler_;
  int recordDeadlineMs_ = defaultRecordDeadlineMs;
};

class CopyDataEndpoint : public CopyDataServer {
  Q_OBJECT

 public:
  explicit CopyDataEndpoint(QObject* parent = nullptr);
  ~CopyDataEndpoint() override;

  // Registers under title, the exact bytes a sender searches for, giving up the earlier title first:
  // once the window's title changes, the old one must not be found any more. False, with
  // errorString(), when the name cannot be taken; the endpoint then listens under no title.
  bool setTitle(const QByteArray& title);
  // A window title as the player sees it, in Windows-1252 like every text a sender could hold.
  bool setTitle(const QString& title);
  // Stops listening and removes the socket file; connections already accepted are still served.
  void unregister();

  QByteArray title() const { return title_; }
  // The socket file while listening.
  const std::string& socketPath() const { return path_; }

  // The user whose processes may connect: our own effective user. Tests pretend to be another.
  void setPeerUid(uid_t uid) { peerUid_ = uid; }

 protected:
  bool admits(int fd) const override;

 private:
  bool listenAt(const std::string& path);

  QByteArray title_;
  std::string path_;
  ino_t pathInode_ = 0;
  dev_t pathDevice_ = 0;
  uid_t peerUid_;
};

}  // namespace platform
