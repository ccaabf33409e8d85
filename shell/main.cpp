#include "main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include "engine/notifications.h"
#include "kit/menuDialog.h"
#include "kit/menuPictures.h"
#include "kit/menuServices.h"
#include "kit/messages.h"
#include "kit/widgets.h"
#include "menuVersion.h"
#include "multiplayer/multiplayer_serverCreate.h"
#include "multiplayer/multiplayer_sessionList.h"
#include "options/options_controls.h"
#include "options/options_debug.h"
#include "options/options_graphics.h"
#include "options/options_player.h"
#include "options/options_sound.h"
#include "platform/cp1252.h"
#include "platform/fileOps.h"
#include "platform/programFolder.h"
#include "settings/currentProfile.h"
#include "settings/errorMessages.h"
#include "settings/iniDocument.h"
#include "settings/iniParse.h"
#include "settings/playerProfile.h"
#include "settings/profile.h"
#include "shell/About.h"
#include "shell/credits.h"
#include "shell/firstFrame.h"
#include "shell/gameResoruces.h"
#include "shell/gameResorucesForms.h"
#include "shell/music.h"
#include "shell/screenResForm.h"
#include "shell/skin.h"
#include "shell/skinLoad.h"
#include "singleplayer/progressCode.h"
#include "singleplayer/singleplayer.h"

TFRM_main* FRM_main = nullptr;

namespace {

using platform::MsgButton;
using platform::MsgKind;

bool readSwitch(const settings::IniDocument& ini, const char* key) {
  return settings::parseInteger(ini.text("main", key).value_or("0")).value_or(0) != 0;
}

QAction* addItem(QMenu* menu, const char* name, const char* caption, QKeySequence shortcut = {}) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) {
    // The shortcut is shown in the menu and works while the menu is open; with the menu closed the
    // window's key handler runs the action, so a key press never runs it twice.
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetShortcut);
  }
  return a;
}

QAction* addSeparator(QMenu* menu, const char* name) {
  QAction* s = menu->addSeparator();
  s->setObjectName(name);
  return s;
}

}  // namespace

TFRM_main::TFRM_main(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FRM_main");
  setWindowTitle("varnix menu");
  abortStart = false;
  firstShow = true;
  setWindowFlag(Qt::FramelessWindowHint, true);
  setFocusPolicy(Qt::StrongFocus);
  // The start-up benchmark waits for the first frame.
  if (qEnvironmentVariableIsSet("VARNIX_REPORT_FIRST_PAINT")) new FirstFrameReport(this);

  buildMenu();
  IMG_back = new BackgroundPicture(this);
  IMG_back->setObjectName("IMG_back");
  IMG_back->setMinimumSize(1, 1);
  setCentralWidget(IMG_back);
  STB_main = new QStatusBar(this);
  STB_main->setObjectName("STB_main");
  STB_main->setFixedHeight(21);
  STB_main->setSizeGripEnabled(false);
  setStatusBar(STB_main);
  PNL_user = new StatusPanel(STB_main);
  PNL_user->setObjectName("PNL_user");
  STB_main->addWidget(PNL_user, 1);
  PNL_version = new StatusPanel(STB_main);
  PNL_version->setObjectName("PNL_version");
  PNL_version->setFixedWidth(74);
  STB_main->addPermanentWidget(PNL_version);

  if (QScreen* s = QGuiApplication::primaryScreen()) {
    resize(s->availableGeometry().size() * 3 / 4);
    move(s->availableGeometry().center() - rect().center());
  }
  PNL_version->setText(QString("v.:") + menuVersion);
  keepPlacesOfHiddenControls(this);

  if (!platform::fileExists(platform::programPath("menu.ini"))) {
    plainMessage("Could not load menu settings!", MsgKind::error);
    abortStart = true;
    close();
    return;
  }
  readSwitches();
  startPending = true;
  iniSetFile(platform::programPath("varnix.ini"));

  const auto handler = [this](uint32_t dwData, const QByteArray& bytes) { return handleCopyData(dwData, bytes); };
  notifications_.setHandler(handler);
  engineNotifications_.setHandler(handler);
  // The plug-in finds the menu by its current title, so both endpoints follow every change of it.
  const auto listenUnder = [this](const QString& title) {
    if (!notifications_.setTitle(title)) {
      settings::errorLog("Could not listen for engine notifications: " +
                         notifications_.errorString().toStdString() + "\r\n");
    }
    if (!engineNotifications_.setTitle(title)) {
      settings::errorLog("Could not listen for a Windows engine's notifications: " +
                         engineNotifications_.errorString().toStdString() + "\r\n");
    }
  };
  listenUnder(windowTitle());
  connect(this, &QWidget::windowTitleChanged, this, listenUnder);

  MainWindowServices services;
  services.showUser = [this](const std::string& name) { showUser(name); };
  services.loadBackground = [this](const std::string& code) { loadBackground(code); };
  services.showProgressBackground = [this] {
    if (const auto code = progressCode()) loadBackground(*code);
  };
  services.engineInFront = [this](bool inFront) {
    if (!menuFlags().noFullscreen) setAboveAll(this, !inFront);
  };
  services.openEngineChannel = [this](std::string& error) -> std::optional<EngineChannel> {
    if (!engineNotifications_.isListening()) {
      error = "not listening on loopback: " + engineNotifications_.errorString().toStdString();
      return std::nullopt;
    }
    std::string token = engineNotifications_.issueToken();
    if (token.empty()) {
      error = engineNotifications_.errorString().toStdString();
      return std::nullopt;
    }
    return EngineChannel{engineNotifications_.port(), std::move(token)};
  };
  setMainWindowServices(std::move(services));
  installMenuMusic();

  loadPictureLists();

  if (platform::fileExists(platform::programPath("menu/menuGfx.skn"))) {
    const MenuFlags& f = menuFlags();
    if (!f.noFullscreen) {
      if (const auto code = progressCode()) loadBackground(*code);
    } else if (!f.videoSwitch) {
      setWindowFlag(Qt::FramelessWindowHint, false);
      normalWindow_ = true;
    }
    loadMenuSkin(this);
    hide();
  } else {
    settings::errorLog(settings::err::loadMenuSkin102);
  }
}

TFRM_main::~TFRM_main() {
  setMainWindowServices({});
}

void TFRM_main::buildMenu() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  MainMenu1->setMinimumHeight(50);
  setMenuBar(MainMenu1);

  zzui1 = MainMenu1->addMenu("&Game");
  zzui1->setObjectName("zzui1");
  Profiles1 = addItem(zzui1, "Profiles1", "&Profiles", Qt::Key_F2);
  N6 = addSeparator(zzui1, "N6");
  Exit1 = addItem(zzui1, "Exit1", "E&xit", Qt::Key_F10);

  Singeplayer1 = MainMenu1->addMenu("&Singleplayer");
  Singeplayer1->setObjectName("Singeplayer1");
  Start1 = addItem(Singeplayer1, "Start1", "&Start", Qt::Key_F6);

  Multiplayer1 = MainMenu1->addMenu("&Multiplayer");
  Multiplayer1->setObjectName("Multiplayer1");
  Joinasession1 = addItem(Multiplayer1, "Joinasession1", "&Join a Session", Qt::Key_F7);
  CreateaSession1 = addItem(Multiplayer1, "CreateaSession1", "&Create a Session", Qt::Key_F8);

  Options1 = MainMenu1->addMenu("&Options");
  Options1->setObjectName("Options1");
  Player1 = addItem(Options1, "Player1", "&Player", Qt::Key_F9);
  N1 = addSeparator(Options1, "N1");
  Input1 = addItem(Options1, "Input1", "&Controls");
  Graphics1 = addItem(Options1, "Graphics1", "&Graphics");
  Sound1 = addItem(Options1, "Sound1", "&Sounds");
  N2 = addSeparator(Options1, "N2");
  Debug1 = addItem(Options1, "Debug1", "&Debug");

  Help1 = MainMenu1->addMenu("&Help");
  Help1->setObjectName("Help1");
  About1 = addItem(Help1, "About1", "&About", Qt::Key_F1);
  N5 = addSeparator(Help1, "N5");
  Credits2 = addItem(Help1, "Credits2", "&Credits");

  connect(Profiles1, &QAction::triggered, this, &TFRM_main::Profiles1Click);
  connect(Exit1, &QAction::triggered, this, &QWidget::close);
  connect(Start1, &QAction::triggered, this, &TFRM_main::Start1Click);
  connect(Joinasession1, &QAction::triggered, this, &TFRM_main::Joinasession1Click);
  connect(CreateaSession1, &QAction::triggered, this, &TFRM_main::CreateaSession1Click);
  connect(Player1, &QAction::triggered, this, &TFRM_main::Player1Click);
  connect(Input1, &QAction::triggered, this, [] { showControls(); });
  connect(Graphics1, &QAction::triggered, this, [] { showGraphics(); });
  connect(Sound1, &QAction::triggered, this, [] { showSound(); });
  connect(Debug1, &QAction::triggered, this, [] { showDebug(); });
  connect(About1, &QAction::triggered, this, &TFRM_main::About1Click);
  connect(Credits2, &QAction::triggered, this, [] { showCredits(); });
}

void TFRM_main::readSwitches() {
  const platform::ReadResult r = platform::readWholeFile(platform::programPath("menu.ini"));
  const settings::IniDocument ini =
      r.status == platform::ReadStatus::ok ? settings::IniDocument::parse(r.bytes) : settings::IniDocument();
  MenuFlags& f = menuFlags();
  f.debugMode = readSwitch(ini, "debug");
  f.noSkin = readSwitch(ini, "noSkin");
  f.videoSwitch = !readSwitch(ini, "noVideoSwitch");
  f.noFullscreen = readSwitch(ini, "noFullscreen");
  f.noMusic = readSwitch(ini, "noMusic");
  N2->setVisible(f.debugMode);
  Debug1->setVisible(f.debugMode);
}

void TFRM_main::loadPictureLists() {
  struct ListFile {
    PictureList& list;
    const char* file;
    std::string_view failure;
  };
  MenuPictures& p = menuPictures();
  const ListFile lists[] = {
      {p.avatar, "menu/avatar.gfx", settings::err::readAvatarList100},
      {p.level, "menu/level.gfx", settings::err::readLevelList101},
      {p.ship, "menu/ship.gfx", settings::err::readShipList133},
  };
  for (const ListFile& l : lists) {
    std::string error;
    if (!l.list.loadFromFile(platform::programPath(l.file), error)) settings::errorLog(l.failure, error);
  }
}

void TFRM_main::showUser(const std::string& name) {
  PNL_user->setText(QString("user: ") + platform::fromCp1252(name));
}

void TFRM_main::loadBackground(const std::string& code) {
  if (menuFlags().noFullscreen) return;
  const std::string file = platform::programPath("menu/menuBack_" + code + ".bmp");
  if (!platform::fileExists(file)) {
    settings::errorLog(settings::err::loadBackground146, file + ": file not found");
    return;
  }
  // What is no picture at all is told at once; a picture that breaks off is told when it is taken in.
  const QString name = QString::fromStdString(file);
  if (!QImageReader(name).canRead()) {
    settings::errorLog(settings::err::loadBackground146, file + ": not a readable picture");
    return;
  }
  IMG_back->load(name, [file](const QString& error) {
    settings::errorLog(settings::err::loadBackground146, file + ": " + error.toStdString());
  });
}

void TFRM_main::finishStartup() {
  const MenuFlags& f = menuFlags();
  if (firstShow) {
    firstShow = false;
    if (!f.noFullscreen) setFullscreenLock(this, true);
    if (normalWindow_ || !f.noFullscreen) {
      show();
    } else {
      showMaximized();
    }
    activateWindow();
    setFocus();
  }
  if (startPending) {
    // The tune waits for the menu to be on the screen: loading the sound system first would only
    // keep the player waiting for the picture.
    if (painted_) {
      startMusic();
    } else {
      musicAfterFirstPaint_ = true;
    }
    if (f.videoSwitch) {
      ScreenRes& screen = FRM_screenRes->data();
      screen.savedMode = screen.readCurrentMode();
      screen.chooseMenuMode();
    }
    selectStartProfile();
    startPending = false;
  }
}

void TFRM_main::selectStartProfile() {
  const std::string settingsFile = platform::programPath("varnix.ini");
  bool haveProfile = false;
  if (platform::fileExists(settingsFile)) {
    const platform::ReadResult r = platform::readWholeFile(settingsFile);
    const settings::IniDocument ini =
        r.status == platform::ReadStatus::ok ? settings::IniDocument::parse(r.bytes) : settings::IniDocument();
    namespace player = settings::keys::player;
    const std::string name = ini.text(player::name.section, player::name.name).value_or("<>");
    // The name becomes a path: only a name that could have been created as a profile is looked up.
    std::string unused;
    if (!name.empty() && str_checkChars(name, unused) &&
        platform::fileExists(platform::programPath("profiles/" + name + ".ini"))) {
      currentProfile = name;
      haveProfile = true;
    }
  }
  if (menuFlags().videoSwitch) FRM_screenRes->data().applyMenuMode();
  if (!haveProfile) {
    showProfiles();
    // When no profile could be made or chosen (a program folder that cannot be written), closing the
    // dialog is the player's way out: the exit question, and the dialog again after a no.
    while (FRM_profile->leaveRequested && !close()) showProfiles();
  }
  showUser(currentProfile);
}

int TFRM_main::noticePauseMs = 1500;

uint32_t TFRM_main::handleCopyData(uint32_t, const QByteArray& bytes) {
  try {
    const std::string text = notificationText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    const EngineNotice notice = classifyNotification(text);
    // The engine's scripts go on before the menu reacts; the sender has stopped waiting by then. Only
    // a notice of ours waits: a stray text must not hold the window up.
    if (notice != EngineNotice::other && noticePauseMs > 0) QThread::msleep(static_cast<unsigned long>(noticePauseMs));
    switch (notice) {
      case EngineNotice::close:
        engineStarted = false;
        engineInFront(false);
        setEnabled(true);
        if (FRM_singleplayer && FRM_singleplayer->isVisible()) FRM_singleplayer->handleSingleResult();
        startMusic();
        break;
      case EngineNotice::restart:
        setEnabled(true);
        break;
      case EngineNotice::started:
        engineStarted = true;
        break;
      case EngineNotice::other:
        break;
    }
  } catch (const std::exception& e) {
    settings::errorLog(settings::err::interpretMessage145, e.what());
  }
  return 0;
}

void TFRM_main::Profiles1Click() {
  showProfiles(platform::toCp1252(PNL_user->text()));
  showUser(currentProfile);
  startMusic();
}

void TFRM_main::Start1Click() {
  showSingleplayer();
}

bool TFRM_main::passesSpectatorCheck(int refusalMessage) {
  IniSession ini;
  const bool spectator = settings::readPlayerProfile().spectator;
  ini.end();
  if (!spectator) return true;
  messageDlg(languageMessage(refusalMessage), MsgKind::confirmation, {MsgButton::ok}, this);
  return false;
}

void TFRM_main::Joinasession1Click() {
  if (passesSpectatorCheck(101)) openSessionList();
}

void TFRM_main::CreateaSession1Click() {
  if (passesSpectatorCheck(102)) openServerCreate();
}

void TFRM_main::Player1Click() {
  showPlayerOptions();
}

void TFRM_main::About1Click() {
  showAbout();
}

void TFRM_main::keyPressEvent(QKeyEvent* event) {
  // One action per key press: a held key's repeats and keys arriving while an action runs are dropped.
  if (event->isAutoRepeat() || handlingKey_) {
    event->accept();
    return;
  }
  handlingKey_ = true;
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F10: close(); break;
    case Qt::Key_F2: Profiles1Click(); break;
    case Qt::Key_F6: Start1Click(); break;
    case Qt::Key_F7: Joinasession1Click(); break;
    case Qt::Key_F8: CreateaSession1Click(); break;
    case Qt::Key_F9: Player1Click(); break;
    case Qt::Key_F1: About1Click(); break;
    default: QMainWindow::keyPressEvent(event); break;
  }
  handlingKey_ = false;
}

void TFRM_main::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  if (!abortStart &&
      messageDlg(languageMessage(100), MsgKind::confirmation, {MsgButton::yes, MsgButton::no}, this) !=
          MsgButton::yes) {
    event->ignore();
    return;
  }
  closing_ = true;
  event->accept();
  closeHandling();
}

void TFRM_main::closeHandling() {
  try {
    setMainWindowServices({});
  } catch (const std::exception& e) {
    settings::errorLog(settings::err::freeMem110, e.what());
    return;
  }
  if (!abortStart) giveDesktopBack();
  // Queued: the close may come during the start, before the event loop runs, where a plain quit is lost.
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFRM_main::giveDesktopBack() {
  const MenuFlags& f = menuFlags();
  if (f.videoSwitch && FRM_screenRes) FRM_screenRes->data().restoreDisplayMode();
  if (!f.noFullscreen) setFullscreenLock(this, false);
}

void TFRM_main::paintEvent(QPaintEvent* event) {
  if (FRM_skinLoad && FRM_skinLoad->isVisible()) FRM_skinLoad->hide();
  QMainWindow::paintEvent(event);
  if (!painted_ && FRM_skinLoad) {
    // After the first frame, not before it: giving the splash's window back waits for the display.
    QTimer::singleShot(0, FRM_skinLoad, [] {
      if (FRM_skinLoad) FRM_skinLoad->releaseWhileHidden();
    });
  }
  painted_ = true;
  if (musicAfterFirstPaint_) {
    musicAfterFirstPaint_ = false;
    QTimer::singleShot(0, this, [] { startMusic(); });
  }
}
