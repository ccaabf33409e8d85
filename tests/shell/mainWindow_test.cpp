#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QTimer>
#include <memory>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QThread>

#include "engine/exec.h"
#include "menuVersion.h"
#include "kit/menuDialog.h"
#include "kit/menuServices.h"
#include "kit/widgets.h"
#include "options/options_network.h"
#include "platform/copyDataSend.h"
#include "platform/desktop.h"
#include "platform/displayModes.h"
#include "platform/prompter.h"
#include "settings/currentProfile.h"
#include "settings/profile.h"
#include "settings/profile_new.h"
#include "shell/About.h"
#include "shell/gameResoruces.h"
#include "shell/main.h"
#include "shell/screenResForm.h"
#include "shell/skinLoad.h"
#include "shell/startup.h"
#include "shell/stats.h"
#include "singleplayer/mapSelection.h"
#include "singleplayer/rankingSingle.h"
#include "singleplayer/singlePlayerBots.h"
#include "fakeDesktop.h"
#include "scriptedPrompter.h"
#include "testSupport.h"

using platform::MsgButton;
using platform::MsgKind;

namespace {

const char* const languageFile =
    "[FRM_main]\r\ntitle=varnix menu\r\nStart1=&Start\r\n"
    "[res_messages]\r\n100=Do you really want to quit?\r\n101=Spectators cannot join.\r\n"
    "102=Spectators cannot host.\r\n"
    "[res_msgdialog]\r\nyes=Yes\r\nno=No\r\nok=OK\r\nconfirm=Varnix\r\n"
    // Windows that keep their design texts, although the file has sections for them.
    "[FRM_optionsNetwork]\r\ntitle=localised\r\n[FRM_singlePlayerBots]\r\ntitle=localised\r\n"
    "[FRM_mapSelection]\r\ntitle=localised\r\n[FRM_rankingSingle]\r\ntitle=localised\r\n"
    "[FRM_stats]\r\ntitle=localised\r\nBTN_accept=localised\r\n"
    "[FRM_about]\r\ntitle=About Varnix\r\n";

std::string menuIni(bool debug, bool noVideoSwitch, bool noFullscreen) {
  return std::string("[main]\r\ndebug=") + (debug ? "1" : "0") + "\r\nnoSkin=0\r\nnoVideoSwitch=" +
         (noVideoSwitch ? "1" : "0") + "\r\nnoFullscreen=" + (noFullscreen ? "1" : "0") + "\r\nnoMusic=1\r\n";
}

// Closes whatever modal window opens next and remembers its name, so a test sees which dialog an
// action opened without a person to close it.
struct ModalWatcher {
  std::vector<std::string> opened;
  QTimer timer;
  ModalWatcher() {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        if (auto* d = qobject_cast<QDialog*>(w)) {
          opened.push_back(d->objectName().toStdString());
          d->reject();
        }
      }
    });
    timer.start();
  }
};

// The whole house, built once as the start-up builds it, in a program folder of its own.
class House : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempProgramFolder;
    folder->write("menu.ini", menuIni(false, true, true));
    folder->write("language.ini", languageFile);
    folder->write("menu/menuGfx.skn", "marker");
    folder->write("varnix.ini", "[player]\r\nname=ace\r\nspectator=0\r\n");
    folder->write("profiles/ace.ini", "[player]\r\nname=ace\r\nspectator=0\r\n");
    FRM_skinLoad = new TFRM_skinLoad();
    FRM_skinLoad->setProgressMax(29);
    loadLanguageTables();
    FRM_skinLoad->progressStep();
    ASSERT_TRUE(createWindows());
    localizeWindows();
    FRM_main->finishStartup();
  }
  // The windows live on until the process ends, but nothing writes once the tests are done, so the
  // folder can go now rather than stay behind in the temporary directory.
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override { platform::setProgramFolder(folder->path()); }

  static void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &up);
  }
  void setSpectator(bool on) {
    folder->write("varnix.ini", std::string("[player]\r\nname=ace\r\nspectator=") + (on ? "1" : "0") + "\r\n");
  }

  static TempProgramFolder* folder;
  platform::ScriptedPrompter prompts;
  platform::ScopedPrompter installed{prompts};
};
TempProgramFolder* House::folder = nullptr;

TEST_F(House, StartUpCountsExactlyTwentyNineSteps) {
  EXPECT_EQ(FRM_skinLoad->progressMaximum(), 29);
  EXPECT_EQ(FRM_skinLoad->progressPosition(), 29);
}

TEST_F(House, SplashRefusesToClose) {
  FRM_skinLoad->show();
  EXPECT_FALSE(FRM_skinLoad->close());
  EXPECT_TRUE(FRM_skinLoad->isVisible());
  FRM_skinLoad->hide();
}

TEST_F(House, UnlocalisedWindowsKeepTheirDesignCaptions) {
  EXPECT_EQ(FRM_optionsNetwork->windowTitle(), "Network options");
  EXPECT_EQ(FRM_singlePlayerBots->windowTitle(), "Bots");
  EXPECT_EQ(FRM_mapSelection->windowTitle(), "Map selection");
  EXPECT_EQ(FRM_rankingSingle->windowTitle(), "Ranking");
  EXPECT_EQ(FRM_stats->windowTitle(), "My statistics");
  EXPECT_EQ(FRM_stats->findChild<QWidget*>("BTN_accept")->property("text").toString(), "&Ok");
  // Localised ones take the file's texts, "-1" where it has none.
  EXPECT_EQ(FRM_main->windowTitle(), "varnix menu");
  EXPECT_EQ(FRM_about->windowTitle(), "About Varnix");
  EXPECT_EQ(FRM_main->Exit1->text(), "-1");
}

TEST_F(House, StartProfileFromTheSettingsFileIsShown) {
  EXPECT_EQ(currentProfile, "ace");
  EXPECT_EQ(FRM_main->PNL_user->text(), "user: ace");
  EXPECT_EQ(FRM_main->PNL_version->text(), QString("v.:") + menuVersion);
}

TEST_F(House, ShiftF6OpensTheSingleplayerDialogOnce) {
  ModalWatcher watcher;
  press(FRM_main, Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(watcher.opened, std::vector<std::string>{"FRM_singleplayer"});
  press(FRM_main, Qt::Key_F6);
  EXPECT_EQ(watcher.opened.size(), 2u);
}

TEST_F(House, KeysOpenTheirDialogs) {
  const std::pair<int, const char*> keys[] = {
      {Qt::Key_F1, "FRM_about"}, {Qt::Key_F7, "FRM_multiplayer_sessionList"},
      {Qt::Key_F8, "FRM_serverCreate"}, {Qt::Key_F9, "FRM_optionsPlayer"}, {Qt::Key_F2, "FRM_profile"}};
  for (const auto& [key, form] : keys) {
    ModalWatcher watcher;
    press(FRM_main, key, Qt::ControlModifier);
    EXPECT_EQ(watcher.opened, std::vector<std::string>{form}) << form;
  }
  EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(House, SpectatorIsRefusedJoinAndCreate) {
  setSpectator(true);
  ModalWatcher watcher;
  press(FRM_main, Qt::Key_F7);
  press(FRM_main, Qt::Key_F8);
  FRM_main->Joinasession1->trigger();
  setSpectator(false);
  EXPECT_TRUE(watcher.opened.empty());
  ASSERT_EQ(prompts.asked().size(), 3u);
  EXPECT_EQ(prompts.asked()[0].text, "Spectators cannot join.");
  EXPECT_EQ(prompts.asked()[1].text, "Spectators cannot host.");
  EXPECT_EQ(prompts.asked()[2].text, "Spectators cannot join.");
  EXPECT_EQ(prompts.asked()[0].kind, MsgKind::confirmation);
  ASSERT_EQ(prompts.asked()[0].buttons.size(), 1u);
  EXPECT_EQ(prompts.asked()[0].buttons[0].id, MsgButton::ok);
}

TEST_F(House, EscapeAsksAndNoKeepsTheProgram) {
  FRM_main->show();
  prompts.answer(MsgButton::no);
  press(FRM_main, Qt::Key_Escape);
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].text, "Do you really want to quit?");
  EXPECT_EQ(prompts.asked()[0].buttons.size(), 2u);
  EXPECT_TRUE(FRM_main->isVisible());
  prompts.answer(MsgButton::no);
  press(FRM_main, Qt::Key_F10);
  EXPECT_EQ(prompts.asked().size(), 2u);
  EXPECT_TRUE(FRM_main->isVisible());
}

// The rule holds in every window, not only where a window hides controls today: a hidden button of the
// profile dialog leaves its place empty, and so does a control added to a dialog after it was shown.
TEST_F(House, HiddenControlsKeepTheirPlaceInEveryWindow) {
  FRM_profile->prepare("user: ace");
  FRM_profile->show();
  QApplication::processEvents();
  const QRect create = FRM_profile->BTN_create->geometry();
  FRM_profile->BTN_select->hide();
  QApplication::processEvents();
  EXPECT_EQ(FRM_profile->BTN_create->geometry(), create);
  FRM_profile->BTN_select->show();
  FRM_profile->hide();

  MenuDialog probe("FRM_probe", "Probe", QSize(), false);
  auto* row = new QHBoxLayout(&probe);
  row->addWidget(new QLabel("first", &probe));
  probe.show();
  QApplication::processEvents();
  auto* late = new QLabel("a control added later", &probe);
  late->setObjectName("LBL_late");
  auto* after = new QLabel("after", &probe);
  after->setObjectName("LBL_after");
  row->addWidget(late);
  row->addWidget(after);
  QApplication::processEvents();
  const QRect place = after->geometry();
  late->hide();
  QApplication::processEvents();
  EXPECT_EQ(after->geometry(), place);
}

TEST_F(House, AboutShowsTheVersionWithoutPrefix) {
  ModalWatcher watcher;
  showAbout();
  EXPECT_EQ(FRM_about->LBL_version->text(), QString(menuVersion));
}

// --- the main window's creation under each set of switches ---------------------------------------

class MainWindowSwitches : public ::testing::Test {
 protected:
  TempProgramFolder folder;
  platform::ScriptedPrompter prompts;
  platform::ScopedPrompter installed{prompts};
  platform::FakeDesktop desktop;
  platform::ScopedDesktop desktopInstalled{desktop};
};

TEST_F(MainWindowSwitches, AnEndpointThatCannotListenIsLogged) {
  // Someone made a file where the private runtime folder belongs, and there is no session folder.
  QTemporaryDir tmp;
  const std::string squatted = tmp.path().toStdString() + "/varnix-" + std::to_string(::geteuid());
  folder.write("menu.ini", menuIni(false, true, true));
  ASSERT_TRUE(QFile(QString::fromStdString(squatted)).open(QIODevice::WriteOnly));
  ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv base("TMPDIR", tmp.path().toUtf8().constData());
  TFRM_main w;
  const std::string log = folder.log();
  EXPECT_NE(log.find("Could not listen for engine notifications: the private runtime folder " + squatted +
                     " is refused"),
            std::string::npos)
      << log;
}

TEST_F(MainWindowSwitches, DebugItemFollowsTheSwitch) {
  for (bool debug : {false, true}) {
    folder.write("menu.ini", menuIni(debug, true, true));
    TFRM_main w;
    EXPECT_EQ(w.Debug1->isVisible(), debug);
    EXPECT_EQ(w.N2->isVisible(), debug);
    EXPECT_EQ(menuFlags().debugMode, debug);
  }
}

TEST_F(MainWindowSwitches, WindowedWithMarkerIsANormalFramedWindowWithoutBackground) {
  folder.write("menu.ini", menuIni(false, true, true));
  folder.write("menu/menuGfx.skn", "marker");
  folder.write("menu/menuBack_000.bmp", "");  // would be tried if a background were wanted
  TFRM_main w;
  EXPECT_FALSE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w.IMG_back->pixmap().isNull());
  EXPECT_EQ(folder.read("menuError.log").find("[146]"), std::string::npos);
}

namespace {

// A picture as the bytes of a bitmap file: the left half red, the right half blue.
std::string twoColourBitmap(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(Qt::red);
  for (int y = 0; y < height; ++y) {
    for (int x = width / 2; x < width; ++x) img.setPixelColor(x, y, Qt::blue);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "BMP");
  return bytes.toStdString();
}

}  // namespace

// What the box shows, as it would reach the screen.
QImage shownIn(QWidget* box) {
  return box->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The background is stretched over the whole box, also after the box changes size. One copy is kept,
// at the box's size whether the picture is smaller or larger than the box, and it is decoded again when
// the box changes size. A file that is no picture is logged, and the picture before it stays.
TEST_F(MainWindowSwitches, BackgroundCoversTheBoxKeepingOneCopyAndABrokenOneKeepsThePrevious) {
  folder.write("menu.ini", menuIni(false, true, false));
  folder.write("menu/menuGfx.skn", "marker");
  folder.write("menu/menuBack_000.bmp", twoColourBitmap(64, 48));
  folder.write("menu/menuBack_111.bmp", twoColourBitmap(800, 600));
  TFRM_main w;
  w.setGeometry(0, 0, 400, 300);
  w.show();
  struct Step {
    const char* code;
    QSize window;
  };
  for (const Step& step : {Step{"000", {400, 300}}, Step{"000", {600, 500}}, Step{"111", {600, 500}},
                           Step{"111", {400, 300}}}) {
    SCOPED_TRACE(std::string(step.code) + " in a window of " + std::to_string(step.window.width()));
    if (w.size() != step.window) {
      w.resize(step.window);
      QCoreApplication::processEvents();
    } else {
      w.loadBackground(step.code);
    }
    w.IMG_back->takeIn();
    const QSize box = w.IMG_back->size();
    ASSERT_FALSE(w.IMG_back->pixmap().isNull());
    EXPECT_EQ(w.IMG_back->pixmap().size(), box);
    const QImage shown = shownIn(w.IMG_back);
    EXPECT_EQ(shown.size(), box);
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(box.width() - 2, box.height() - 2), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(box.width() / 4, box.height() / 2), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(box.width() * 3 / 4, box.height() / 2), QColor(Qt::blue));
  }

  folder.write("menu/menuBack_101.bmp", "[not]\r\na=picture\r\n");
  w.loadBackground("101");
  w.IMG_back->takeIn();
  EXPECT_NE(folder.log().find("Could not load background image![146]"), std::string::npos) << folder.log();
  EXPECT_EQ(shownIn(w.IMG_back).pixelColor(1, 1), QColor(Qt::red));
  w.hide();
}

TEST_F(MainWindowSwitches, MissingMarkerLogsAndKeepsTheDesignLook) {
  folder.write("menu.ini", menuIni(false, true, false));
  TFRM_main w;
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_NE(folder.read("menuError.log").find("Could not load menu skin file! Starting in default mode now! [102]\r\n"),
            std::string::npos);
}

TEST_F(MainWindowSwitches, MissingPictureListsAreLoggedEachWithItsCode) {
  folder.write("menu.ini", menuIni(false, true, true));
  folder.write("menu/ship.gfx", "not a picture");
  TFRM_main w;
  const std::string log = folder.read("menuError.log");
  const size_t avatar = log.find("Could not read imageList from avatar.gfx! [100]\r\n");
  const size_t level = log.find("Could not read imageList from level.gfx! [101]\r\n");
  const size_t ship = log.find("Could not read imageList from ship.gfx! [133]\r\n");
  ASSERT_NE(avatar, std::string::npos);
  ASSERT_NE(level, std::string::npos);
  ASSERT_NE(ship, std::string::npos);
  EXPECT_LT(avatar, level);
  EXPECT_LT(level, ship);
}

TEST_F(MainWindowSwitches, WithoutMenuIniNothingIsShownOrWritten) {
  TFRM_main w;
  EXPECT_TRUE(w.abortStart);
  EXPECT_FALSE(w.isVisible());
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].text, "Could not load menu settings!");
  EXPECT_FALSE(prompts.asked()[0].skinned);
  EXPECT_FALSE(folder.exists("varnix.ini"));
  EXPECT_FALSE(folder.exists("menuError.log"));
  EXPECT_TRUE(desktop.calls.empty());
}

TEST_F(MainWindowSwitches, FullScreenLocksAndClosingGivesTheDesktopBack) {
  folder.write("menu.ini", menuIni(false, true, false));
  folder.write("menu/menuGfx.skn", "marker");
  folder.write("varnix.ini", "[player]\r\nname=ace\r\n");
  folder.write("profiles/ace.ini", "[player]\r\nname=ace\r\n");
  TFRM_screenRes screen;
  FRM_screenRes = &screen;
  auto w = std::make_unique<TFRM_main>();
  w->finishStartup();
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  // Full screen once the window is on the screen, after its first paint.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->isFullScreen(); }, 5000));
  prompts.answer(MsgButton::yes);
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(w->isFullScreen());
  // The signal is all the desktop ever hears of the menu.
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"screenSaverRunning 1", "screenSaverRunning 0"}));
  FRM_screenRes = nullptr;
}

// While an engine it started runs, the locked menu lets the game's window in front; the engine's close
// notification takes the menu back above all. A start that fails takes it back at once.
TEST_F(MainWindowSwitches, TheMenuGivesWayToTheEngineUntilItsCloseNotification) {
  folder.write("menu.ini", menuIni(false, true, false));
  folder.write("menu/menuGfx.skn", "marker");
  folder.write("varnix.ini", "[player]\r\nname=ace\r\n");
  folder.write("profiles/ace.ini", "[player]\r\nname=ace\r\n");
  folder.write("bin/acknex.exe", "");
  TFRM_screenRes screen;
  FRM_screenRes = &screen;
  ScopedValue noPause(TFRM_main::noticePauseMs, 0);
  bool startSucceeds = true;
  const EngineLauncher previous = setEngineLauncher(
      [&](const std::string&, const std::vector<std::string>&, const std::string&, std::string& error) {
        if (!startSucceeds) error = "no such engine";
        return startSucceeds;
      });
  auto w = std::make_unique<TFRM_main>();
  w->finishStartup();
  const auto above = [&] { return bool(w->windowFlags() & Qt::WindowStaysOnTopHint); };
  ASSERT_TRUE(above());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->isFullScreen(); }, 5000));

  engineRun("main_all.wdl -d singleplayer -d level_1", enginePath());
  EXPECT_FALSE(above());
  EXPECT_TRUE(w->isFullScreen());
  w->handleCopyData(0, QByteArray("menuAcknexStarted", 18));
  EXPECT_FALSE(above());
  w->handleCopyData(0, QByteArray("menuAcknexRestart", 18));
  EXPECT_FALSE(above());
  w->handleCopyData(0, QByteArray("menuAcknexClose", 16));
  EXPECT_TRUE(above());

  startSucceeds = false;
  engineRun("main_all.wdl -d singleplayer -d level_1", enginePath());
  EXPECT_TRUE(above());

  setEngineLauncher(previous);
  w.reset();
  FRM_screenRes = nullptr;
}

TEST_F(MainWindowSwitches, FirstStartLeadsThroughCreatingAndSelectingAProfile) {
  folder.write("menu.ini", menuIni(false, true, true));
  TFRM_profile profiles;
  TFRM_profileCreate create;
  FRM_profile = &profiles;
  FRM_profileCreate = &create;
  currentProfile.clear();
  TFRM_main w;
  // The profile dialog opens by itself: create "ace" in it, then select it.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      create.EDT_name->setText("ace");
      create.BTN_create->click();
    });
    profiles.BTN_createClick();
    profiles.BTN_selectClick();
  });
  w.finishStartup();
  FRM_profile = nullptr;
  FRM_profileCreate = nullptr;
  EXPECT_EQ(currentProfile, "ace");
  EXPECT_EQ(w.PNL_user->text(), "user: ace");
  EXPECT_TRUE(folder.exists("profiles/ace.ini"));
  EXPECT_TRUE(folder.exists("varnix.ini"));
}

// A hand-placed profile file may carry any name: the panel cuts it, the window keeps its width.
TEST_F(MainWindowSwitches, LongUserNameIsCutAndNeverWidensTheWindow) {
  folder.write("menu.ini", menuIni(false, true, true));
  TFRM_main w;
  w.show();
  QApplication::processEvents();
  const int screenWidth = w.screen()->availableGeometry().width();
  const int width = w.width();
  w.showUser("ace");
  EXPECT_EQ(w.PNL_user->shownText(), "user: ace");

  const std::string name(300, 'n');
  w.showUser(name);
  QApplication::processEvents();
  EXPECT_LE(w.minimumSizeHint().width(), screenWidth);
  EXPECT_LE(w.sizeHint().width(), screenWidth);
  EXPECT_EQ(w.width(), width);
  const QString shown = w.PNL_user->shownText();
  EXPECT_TRUE(shown.startsWith("user: nnn")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(w.PNL_user->fontMetrics().horizontalAdvance(shown), w.PNL_user->width());
  // The profile dialog is opened with the panel's whole text.
  EXPECT_EQ(w.PNL_user->text().toStdString(), "user: " + name);
  // The version keeps its own place at the bar's end.
  EXPECT_EQ(w.PNL_version->shownText(), QString("v.:") + menuVersion);
  EXPECT_LE(w.PNL_user->geometry().right(), w.PNL_version->geometry().left());
  EXPECT_LE(w.PNL_version->geometry().right(), w.STB_main->contentsRect().right());
}

// A first start where no profile can be made: the player is told the system's reason, and closing the
// profile dialog (Esc, the window's close) leads to the exit question instead of a dialog without exit.
struct UnwritableCase {
  const char* what;
  const char* reason;  // the system's text for the failure
};

class FirstStartUnwritable : public MainWindowSwitches, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(FirstStartUnwritable, SaysWhyAndLetsThePlayerLeave) {
  const UnwritableCase& c = GetParam();
  folder.write("menu.ini", menuIni(false, true, true));
  folder.write("menuError.log", "");  // the log stays writable in a folder that is not
  struct Writable {
    std::string path;
    ~Writable() {
      if (!path.empty()) ::chmod(path.c_str(), 0755);
    }
  } restore;
  if (std::string(c.what) == "read-only folder") {
    // The super-user writes into read-only folders; the other case makes the failure real there.
    if (::geteuid() == 0) GTEST_SKIP() << "the super-user writes into a read-only folder";
    restore.path = folder.path();
    ASSERT_EQ(::chmod(restore.path.c_str(), 0555), 0);
  } else {
    folder.write("profiles", "a file where the folder should be");
  }
  TFRM_profile profiles;
  TFRM_profileCreate create;
  FRM_profile = &profiles;
  FRM_profileCreate = &create;
  currentProfile.clear();
  prompts.answer(MsgButton::ok);   // the reason
  prompts.answer(MsgButton::no);   // leave? not yet: the dialog comes back
  prompts.answer(MsgButton::yes);  // leave
  TFRM_main w;
  // Two drivers: a timer does not fire again while its own handler runs the creation dialog.
  int step = 0;
  QTimer driver, creationDriver;
  QObject::connect(&creationDriver, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &create) return;
    create.EDT_name->setText("ace");
    create.BTN_create->click();
    create.BTN_cancel->click();
  });
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &profiles) return;
    if (step == 0) {
      step = 1;
      profiles.BTN_createClick();
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&profiles, &esc);
    } else if (step == 1) {
      step = 2;
      EXPECT_TRUE(profiles.close());
    }
  });
  creationDriver.start(5);
  driver.start(5);
  w.finishStartup();
  driver.stop();
  creationDriver.stop();
  FRM_profile = nullptr;
  FRM_profileCreate = nullptr;

  EXPECT_EQ(step, 2);
  ASSERT_EQ(prompts.asked().size(), 3u);
  EXPECT_EQ(prompts.asked()[0].text, std::string("Could not create profile file!\r\n") + c.reason);
  EXPECT_FALSE(prompts.asked()[0].skinned);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(prompts.asked()[i].text, languageMessage(100));
    EXPECT_EQ(prompts.asked()[i].buttons.size(), 2u);
  }
  EXPECT_FALSE(w.isVisible());  // closed: the program ends
  EXPECT_EQ(currentProfile, "");
  EXPECT_NE(folder.log().find(std::string("Could not create path! [115]\r\n") + c.reason), std::string::npos)
      << folder.log();
  EXPECT_EQ(folder.log().find("No such file or directory"), std::string::npos) << folder.log();
}

INSTANTIATE_TEST_SUITE_P(Table, FirstStartUnwritable,
                         ::testing::Values(UnwritableCase{"read-only folder", "Permission denied"},
                                           UnwritableCase{"profiles is a file", "Not a directory"}));

// --- the engine's notifications ------------------------------------------------------------------------

class EngineNotices : public MainWindowSwitches {
 protected:
  void SetUp() override {
    folder.write("menu.ini", menuIni(false, true, true));
    window = std::make_unique<TFRM_main>();
    setMusicHooks([this] { ++musicStarts; }, [] {});
    engineStarted = false;
  }
  void TearDown() override {
    setMusicHooks({}, {});
  }
  void send(const std::string& bytes) { window->handleCopyData(0, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))); }

  ScopedValue<int> noPause{TFRM_main::noticePauseMs, 0};
  std::unique_ptr<TFRM_main> window;
  int musicStarts = 0;
};

struct NoticeCase {
  std::string bytes;
  bool started;   // engineStarted afterwards, starting from false
  bool enabled;   // the window enabled afterwards, starting disabled
  int music;      // music starts
};

class EngineNoticeTable : public EngineNotices, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(EngineNoticeTable, ChangeTheMenusState) {
  const NoticeCase& c = GetParam();
  window->setEnabled(false);
  send(c.bytes);
  EXPECT_EQ(engineStarted, c.started);
  EXPECT_EQ(window->isEnabled(), c.enabled);
  EXPECT_EQ(musicStarts, c.music);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineNoticeTable,
    ::testing::Values(NoticeCase{std::string("menuAcknexStarted\0", 18), true, false, 0},
                      NoticeCase{std::string("menuAcknexRestart\0", 18), false, true, 0},
                      NoticeCase{std::string("menuAcknexClose\0", 16), false, true, 1},
                      NoticeCase{"menuAcknexClose", false, true, 1},  // no zero byte: the buffer ends it
                      NoticeCase{std::string("menuAcknexClose\0junk", 21), false, true, 1},
                      NoticeCase{"menuacknexclose", false, false, 0},
                      NoticeCase{"menuAcknexClose" + std::string(90, 'x'), false, false, 0},
                      NoticeCase{std::string(99, 'a') + "menuAcknexClose", false, false, 0},
                      NoticeCase{"", false, false, 0}));

TEST_F(EngineNotices, CloseClearsTheRunningFlag) {
  send(std::string("menuAcknexStarted\0", 18));
  ASSERT_TRUE(engineStarted);
  send(std::string("menuAcknexClose\0", 16));
  EXPECT_FALSE(engineStarted);
  EXPECT_EQ(folder.read("menuError.log").find("[145]"), std::string::npos);
}

// The pause lets the engine's scripts go on first; a text that is no notice of ours must not hold the
// window up at all, or a burst of junk freezes the menu.
TEST_F(EngineNotices, OnlyTheThreeNoticesPauseTheWindow) {
  TFRM_main::noticePauseMs = 300;
  struct Case {
    std::string bytes;
    bool pauses;
  };
  const Case cases[] = {
      {std::string("menuAcknexStarted\0", 18), true},
      {std::string("menuAcknexRestart\0", 18), true},
      {std::string("menuAcknexClose\0", 16), true},
      {"menuacknexclose", false},
      {std::string(200, 'x'), false},
      {"", false},
  };
  for (const Case& c : cases) {
    QElapsedTimer took;
    took.start();
    send(c.bytes);
    if (c.pauses) {
      EXPECT_GE(took.elapsed(), 300) << c.bytes;
    } else {
      EXPECT_LT(took.elapsed(), 300) << c.bytes;
    }
  }
}

TEST_F(EngineNotices, ArriveThroughTheEndpointNamedAfterTheTitle) {
  window->setWindowTitle("varnix menu");
  std::thread engine([] {
    const char text[] = "menuAcknexStarted";
    platform::sendCopyData("varnix menu", 0, text, sizeof text, 450);
  });
  for (int i = 0; i < 200 && !engineStarted; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  engine.join();
  EXPECT_TRUE(engineStarted);
  // A localised title moves the endpoint: the engine no longer finds the menu by the old one.
  window->setWindowTitle("Varnix");
  const char text[] = "menuAcknexClose";
  EXPECT_EQ(platform::sendCopyData("varnix menu", 0, text, sizeof text, 450), 0);
}

// What a Windows plug-in hears from the menu's loopback endpoint for one record: everything until the
// endpoint closes (bounded by a few seconds).
std::string knockOnLoopback(uint16_t port, const std::string& token, const std::string& title,
                            const std::string& text) {
  const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const std::string record = token + le32(uint32_t(title.size())) + title + le32(0) +
                             le32(uint32_t(text.size())) + text;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  std::string heard = "(no connection)";
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
      ::send(fd, record.data(), record.size(), MSG_NOSIGNAL) == ssize_t(record.size())) {
    heard.clear();
    for (int polls = 0; polls < 500; ++polls) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10) != 1) continue;
      char c[64];
      const ssize_t n = ::recv(fd, c, sizeof c, 0);
      if (n <= 0) break;
      heard.append(c, size_t(n));
    }
  }
  ::close(fd);
  return heard;
}

// Knocks from a thread of its own while the window's event loop serves the endpoint.
std::string knockWhileServing(uint16_t port, const std::string& token, const std::string& title,
                              const std::string& text) {
  std::string heard;
  QEventLoop loop;
  std::thread engine([&] {
    heard = knockOnLoopback(port, token, title, text);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();
  engine.join();
  return heard;
}

// A Windows engine reaches the window through the loopback endpoint, with the token of its start and the
// window's current title, and the notice changes the menu's state as through the socket file.
TEST_F(EngineNotices, ArriveOverLoopbackUnderTheCurrentTitleWithTheStartsToken) {
  window->setWindowTitle("varnix menu");
  std::string error;
  const std::optional<EngineChannel> channel = openEngineChannel(error);
  ASSERT_TRUE(channel) << error;
  ASSERT_EQ(channel->token.size(), 32u);
  EXPECT_EQ(knockWhileServing(channel->port, channel->token, "varnix menu", std::string("menuAcknexStarted", 18)),
            std::string("Y\0\0\0\0", 5));
  EXPECT_TRUE(engineStarted);

  // A localised title: the old one is answered "not here".
  window->setWindowTitle("Varnix");
  EXPECT_EQ(knockWhileServing(channel->port, channel->token, "varnix menu", "x"), "N");
  // The next start's token replaces this one, on the same port.
  const std::optional<EngineChannel> next = openEngineChannel(error);
  ASSERT_TRUE(next) << error;
  EXPECT_EQ(next->port, channel->port);
  EXPECT_NE(next->token, channel->token);
  EXPECT_EQ(knockWhileServing(channel->port, channel->token, "Varnix", std::string("menuAcknexClose", 16)), "");
  EXPECT_TRUE(engineStarted);
  EXPECT_EQ(knockWhileServing(next->port, next->token, "Varnix", std::string("menuAcknexClose", 16)),
            std::string("Y\0\0\0\0", 5));
  EXPECT_FALSE(engineStarted);
}

}  // namespace
