#include "waitForServer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "engine/exec.h"
#include "kit/languageTexts.h"
#include "kit/messages.h"
#include "kit/widgets.h"

TFRM_waitForServer* FRM_waitForServer = nullptr;

using platform::MsgButton;
using platform::MsgKind;

namespace {

constexpr int kTickMs = 200;
constexpr int kLampStep = 16;  // neighbouring lamps overlap by half

// A round lamp: bright when lit, dimmer while fading, dark otherwise.
QPixmap lampPicture(QColor core, QColor rim) {
  QPixmap p(TFRM_waitForServer::kLampSize, TFRM_waitForServer::kLampSize);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient glow(QPointF(16, 16), 12);
  glow.setColorAt(0, core);
  glow.setColorAt(1, rim);
  painter.setPen(QPen(QColor(20, 20, 20), 1));
  painter.setBrush(glow);
  painter.drawEllipse(QRectF(6.5, 6.5, 19, 19));
  return p;
}

}  // namespace

TFRM_waitForServer::TFRM_waitForServer(QWidget* parent)
    : MenuDialog("FRM_waitForServer", "Awaiting game state", QSize(), true, parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  auto* outer = new QVBoxLayout(this);
  grp_waiting = new QGroupBox("Waiting...", this);
  grp_waiting->setObjectName("grp_waiting");
  outer->addWidget(grp_waiting);

  // The lamps stand at fixed places relative to the line, so the group is laid out by hand.
  const int width = 16 + kLampStep * (kLamps - 1) + kLampSize + 16;
  grp_waiting->setFixedSize(width, 150);
  LBL_awaitingGameState = new QLabel("Awaiting gamestate from server", grp_waiting);
  LBL_awaitingGameState->setObjectName("LBL_awaitingGameState");
  LBL_awaitingGameState->setTextFormat(Qt::PlainText);
  LBL_awaitingGameState->setGeometry(16, 28, width - 32, 20);
  LBL_takeAMoment = new QLabel("This can take a moment...", grp_waiting);
  LBL_takeAMoment->setObjectName("LBL_takeAMoment");
  LBL_takeAMoment->setTextFormat(Qt::PlainText);
  LBL_takeAMoment->setGeometry(16, 52, width - 32, 20);
  bsSkinBevel1 = new QFrame(grp_waiting);
  bsSkinBevel1->setObjectName("bsSkinBevel1");
  bsSkinBevel1->setFrameShape(QFrame::HLine);
  bsSkinBevel1->setFrameShadow(QFrame::Sunken);
  bsSkinBevel1->setGeometry(16, 84, width - 32, 2);

  ImageList1 = {lampPicture(QColor(255, 240, 120), QColor(230, 150, 0)),
                lampPicture(QColor(170, 120, 40), QColor(110, 70, 0)),
                lampPicture(QColor(70, 60, 50), QColor(35, 30, 25))};
  for (int i = 0; i < kLamps; ++i) {
    auto* lamp = new PictureBox(grp_waiting);
    lamp->setObjectName(QString("IMG_lamp_%1").arg(i));
    lamp->setGeometry(bsSkinBevel1->x() + kLampStep * i, bsSkinBevel1->y() + 12, kLampSize, kLampSize);
    lamp->setPixmap(ImageList1[kDark]);
    lamps[static_cast<size_t>(i)] = lamp;
    lampStates[static_cast<size_t>(i)] = kDark;
  }
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  Timer1.setInterval(kTickMs);
  connect(&Timer1, &QTimer::timeout, this, &TFRM_waitForServer::Timer1Timer);
}

void TFRM_waitForServer::Timer1Timer() {
  lampPosition = lampPosition >= kLamps - 1 ? 0 : lampPosition + 1;
  for (int i = 0; i < kLamps; ++i) {
    int& s = lampStates[static_cast<size_t>(i)];
    if (s < kDark) {
      ++s;
      lamps[static_cast<size_t>(i)]->setPixmap(ImageList1[static_cast<size_t>(s)]);
    }
  }
  lampStates[static_cast<size_t>(lampPosition)] = kLit;
  PictureBox* lit = lamps[static_cast<size_t>(lampPosition)];
  lit->setPixmap(ImageList1[kLit]);
  lit->repaint();
}

void TFRM_waitForServer::firstActivation() {
  firstActivationPending = false;
  LBL_awaitingGameState->setText("Awaiting gamestate from server.");
  QCoreApplication::processEvents();
}

bool TFRM_waitForServer::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && firstActivationPending) firstActivation();
  return MenuDialog::event(e);
}

void TFRM_waitForServer::closeEvent(QCloseEvent* e) {
  // Alt+F4 and the window menu end here too: only the lobby may close the window.
  if (!mayClose) {
    e->ignore();
    return;
  }
  Timer1.stop();
  MenuDialog::closeEvent(e);
}

void TFRM_waitForServer::reject() {
  // Esc: refused like every other close request.
  if (!mayClose) return;
  Timer1.stop();
  MenuDialog::reject();
}

void showWait() {
  TFRM_waitForServer* w = FRM_waitForServer;
  w->Timer1.start();
  w->mayClose = false;
  w->firstActivationPending = true;
  w->centreOnScreen();
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  w->raise();
  w->activateWindow();
}

void closeWait() {
  TFRM_waitForServer* w = FRM_waitForServer;
  w->mayClose = true;
  w->Timer1.stop();
  if (w->isVisible()) w->close();
}

void abortWait() {
  FRM_waitForServer->mayClose = true;
  messageDlg(languageMessage(127), MsgKind::information, {MsgButton::ok}, FRM_waitForServer);
  closeWait();
}

void startClientGame(int mapIndex) {
  closeWait();
  engineRun(clientParameters(mapIndex + 1), enginePath());
}
