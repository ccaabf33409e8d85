#pragma once
#include <QMainWindow>
#include <cstdint>
#include <string>

#include "platform/copyData.h"
#include "platform/copyDataLoopback.h"

class BackgroundPicture;
class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class StatusPanel;

// The home screen: menu bar, background picture and status bar. It reads the start-up switches, opens
// every dialog from its menu or function keys, asks before the program ends, and on closing gives the
// desktop back and ends the program.
class TFRM_main : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFRM_main(QWidget* parent = nullptr);
  ~TFRM_main() override;

  // Set when menu.ini is missing: the program must end without asking.
  bool abortStart = false;
  bool firstShow = false;
  bool startPending = false;

  void finishStartup();
  // Restores the display mode and lifts the full-screen lock, as the switches ask.
  void giveDesktopBack();
  void selectStartProfile();
  void showUser(const std::string& name);
  void loadBackground(const std::string& code);

  QMenuBar* MainMenu1;
  QMenu* zzui1;
  QAction* Profiles1;
  QAction* N6;
  QAction* Exit1;
  QMenu* Singeplayer1;
  QAction* Start1;
  QMenu* Multiplayer1;
  QAction* Joinasession1;
  QAction* CreateaSession1;
  QMenu* Options1;
  QAction* Player1;
  QAction* N1;
  QAction* Input1;
  QAction* Graphics1;
  QAction* Sound1;
  QAction* N2;
  QAction* Debug1;
  QMenu* Help1;
  QAction* About1;
  QAction* N5;
  QAction* Credits2;
  BackgroundPicture* IMG_back;
  QStatusBar* STB_main;
  StatusPanel* PNL_user;
  StatusPanel* PNL_version;

  // The engine's notifications (through its plug-in) arrive here, addressed by the window's title.
  uint32_t handleCopyData(uint32_t dwData, const QByteArray& bytes);
  // How long each notification holds the menu before it is handled (milliseconds).
  static int noticePauseMs;

  void Profiles1Click();
  void Start1Click();
  void Joinasession1Click();
  void CreateaSession1Click();
  void Player1Click();
  void About1Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildMenu();
  void readSwitches();
  void loadPictureLists();
  // True when the player may join or create sessions; a spectator gets the message instead.
  bool passesSpectatorCheck(int refusalMessage);
  void closeHandling();

  platform::CopyDataEndpoint notifications_;
  // The same notifications from a Windows engine under Wine, which cannot reach a socket file.
  platform::CopyDataLoopbackEndpoint engineNotifications_;
  bool handlingKey_ = false;
  bool painted_ = false;
  bool musicAfterFirstPaint_ = false;
  bool normalWindow_ = false;
  bool closing_ = false;
};
extern TFRM_main* FRM_main;
