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
// folder and serves processes of its own user only.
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

class CopyDataEndpoint : public QObject {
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
  bool isListening() const { return listenFd_ >= 0; }
  QString errorString() const { return error_; }
  // The socket file while listening.
  const std::string& socketPath() const { return path_; }
  // Peers being served right now.
  int openConnections() const { return int(connections_.size()); }

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  void setRecordDeadline(int ms) { recordDeadlineMs_ = ms; }
  // The user whose processes may connect: our own effective user. Tests pretend to be another.
  void setPeerUid(uid_t uid) { peerUid_ = uid; }

 private:
  friend class CopyDataConnection;

  bool listenAt(const std::string& path);
  void acceptPending();
  bool makeRoom();
  void forget(CopyDataConnection* connection);

  QByteArray title_;
  QString error_;
  std::string path_;
  ino_t pathInode_ = 0;
  dev_t pathDevice_ = 0;
  int listenFd_ = -1;
  QSocketNotifier* listenNotifier_ = nullptr;
  QTimer resumeAccepting_;
  QList<CopyDataConnection*> connections_;  // oldest first
  Handler handler_;
  int recordDeadlineMs_ = defaultRecordDeadlineMs;
  uid_t peerUid_;
};

}  // namespace platform
