#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QSocketNotifier;

// The receiving half of the copy-data channel (the sender is copyDataSend.h): the engine's plug-in finds
// the menu by its window title, so the main window registers an endpoint under its current title and
// moves it whenever the title changes.
namespace platform {

class CopyDataConnection;

class CopyDataEndpoint : public QObject {
  Q_OBJECT

 public:
  // Runs on the endpoint's thread (the UI thread for the main window), once per record and in the
  // order the records arrived; its result is the answer sent back.
  using Handler = std::function<uint32_t(uint32_t dwData, const QByteArray& bytes)>;

  // A notification is a few bytes. A record announcing more is not one of ours: the connection is
  // dropped before anything is read into memory.
  static constexpr uint32_t maxRecordBytes = 64u * 1024u;
  // Peers we serve at once; further ones are turned away.
  static constexpr int maxConnections = 16;
  // A peer that stays silent this long (milliseconds) is disconnected.
  static constexpr int defaultIdleTimeoutMs = 5000;

  explicit CopyDataEndpoint(QObject* parent = nullptr);
  ~CopyDataEndpoint() override;

  // Registers under title, the exact bytes a sender searches for, giving up the earlier title first:
  // once the window's title changes, the old one must not be found any more. False, with
  // errorString(), when the name cannot be taken; the endpoint then listens under no title.
  bool setTitle(const QByteArray& title);
  // A window title as the player sees it, in Windows-1252 like every text a sender could hold.
  bool setTitle(const QString& title);
  // Stops listening; connections already accepted are still served.
  void unregister();

  QByteArray title() const { return title_; }
  bool isListening() const { return listenFd_ >= 0; }
  QString errorString() const { return error_; }

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }

 private:
  friend class CopyDataConnection;
  void acceptPending();
  int openConnections() const;

  QByteArray title_;
  QString error_;
  int listenFd_ = -1;
  QSocketNotifier* listenNotifier_ = nullptr;
  Handler handler_;
  int idleTimeoutMs_ = defaultIdleTimeoutMs;
};

}  // namespace platform
