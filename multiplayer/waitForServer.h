#pragma once
#include <QPixmap>
#include <QTimer>
#include <array>

#include "kit/menuDialog.h"

class QFrame;
class QGroupBox;
class QLabel;
class PictureBox;

// Shown to a client while the host's engine loads: a running light, and no way for the player to
// close it. Only the lobby closes it (mayClose), when the host's game runs or its start failed.
class TFRM_waitForServer : public MenuDialog {
  Q_OBJECT
 public:
  static constexpr int kLamps = 23;
  static constexpr int kLampSize = 32;
  static constexpr int kLit = 0, kFading = 1, kDark = 2;

  explicit TFRM_waitForServer(QWidget* parent = nullptr);

  void Timer1Timer();
  // The first activation after showWait.
  void firstActivation();

  QGroupBox* grp_waiting;
  QLabel* LBL_awaitingGameState;
  QLabel* LBL_takeAMoment;
  QFrame* bsSkinBevel1;
  QTimer Timer1;
  std::array<QPixmap, 3> ImageList1;  // lit, fading, dark

  std::array<PictureBox*, kLamps> lamps{};
  std::array<int, kLamps> lampStates{};
  int lampPosition = 0;
  bool mayClose = true;
  bool firstActivationPending = false;

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
};
extern TFRM_waitForServer* FRM_waitForServer;

// Starts the running light and shows the window modally over everything: the lobby hides itself
// first. It returns at once, so the lobby's timer, which closes the window again, keeps ticking and
// never runs inside the window's own event loop.
void showWait();
// The host's start failed: language message 127, then the window closes.
void abortWait();
// Closes the window, whether shown or not.
void closeWait();
// The host's game runs: the waiting window closes and the engine starts as a client for the map of
// the client's map choice (its item index, from 0). Also without a waiting window shown before.
void startClientGame(int mapIndex);
