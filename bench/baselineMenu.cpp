// The yardstick for the menu's start-up: the same visible and audible work done in plain Qt, as a
// careful Qt programmer would do it, with none of the menu's own machinery. It runs from the menu's
// program folder (the benchmark puts it beside the menu) and reads the same files from there:
//
//   - a 450x391 splash: menu/splash.bmp decoded and shown above a flat bar; each of the 29 steps
//     marks only the strip the bar gained and gives the event loop one turn, which paints it;
//   - a main window with a menu and a status bar, and 27 dialogs of about 20 widgets each, made while
//     the splash shows: with the splash the menu's 29 windows, stepped as the menu steps them (one
//     step as the splash is up, two for the main window, one for each dialog but the last);
//   - the main window covering the screen as the menu's does (a maximised window stays small without
//     a window manager), its first frame reported through the same code as the menu's, showing
//     menu/menuBack_000.bmp (the returning and the new player's background) stretched over the room
//     between its menu and its status bar: decoded on a worker while the dialogs are made and stretched
//     there once the room's size is known, so that a paint only copies it;
//   - when varnix.ini names no profile that exists, the first start: the profile dialog (a list and
//     its buttons) opens over the main window, modal, as the menu's does;
//   - once the first frame is out, music/menu.wav plays over and over, unless menu.ini says noMusic=1
//     or the settings switch the music off: SDL is loaded then, not at start, and the tune is streamed
//     from its file through a buffer of the device's size.
//
// With BASELINE_WITHOUT_SPLASH set it skips the splash: what Qt costs for the windows alone.
#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <vector>

#include <SDL.h>

#include "shell/firstFrame.h"

namespace {

// A flat bar whose step repaints only the strip it gained.
class StripBar : public QWidget {
 public:
  StripBar(int steps, QWidget* parent) : QWidget(parent), steps_(steps) {}
  void step() {
    const int before = filledWidth();
    ++value_;
    const int after = filledWidth();
    if (after > before) update(1 + before, 1, after - before, height() - 2);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setClipRegion(event->region());
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inside, palette().color(QPalette::Base));
    p.fillRect(QRect(inside.topLeft(), QSize(filledWidth(), inside.height())), palette().color(QPalette::Highlight));
  }

 private:
  int filledWidth() const { return (width() - 2) * qMin(value_, steps_) / steps_; }
  int steps_;
  int value_ = 0;
};

class Splash : public QWidget {
 public:
  Splash(const QString& pictureFile, int steps)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::SplashScreen), picture_(pictureFile) {
    setFixedSize(450, 391);
    bar = new StripBar(steps, this);
    bar->setGeometry(0, 375, 449, 16);
  }
  bool hasPicture() const { return !picture_.isNull(); }
  StripBar* bar;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawPixmap(0, 0, picture_);
  }

 private:
  QPixmap picture_;
};

// The main window's background: the picture is read and decoded on a worker, which then waits for the
// room's size (known once the window is laid out, at its showing) and stretches it to that size, with
// the same smooth filter as the menu's. Only the stretched copy is kept.
class Background : public QWidget {
 public:
  explicit Background(const QString& file) {
    std::future<QSize> room = room_.get_future();
    picture_ = std::async(std::launch::async, [file, room = std::move(room)]() mutable {
      QImage image;
      if (!QImageReader(file).read(&image)) return QImage();
      const QSize size = room.get();
      if (size == image.size() || size.isEmpty()) return image;
      QImage stretched(size, QImage::Format_RGB32);
      QPainter p(&stretched);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(stretched.rect(), image);
      return stretched;
    });
  }
  ~Background() override {
    if (!roomGiven_) room_.set_value(QSize());
    if (picture_.valid()) picture_.wait();
  }

 protected:
  void showEvent(QShowEvent*) override {
    if (!roomGiven_) room_.set_value(size());
    roomGiven_ = true;
  }
  void paintEvent(QPaintEvent* event) override {
    if (picture_.valid()) shown_ = QPixmap::fromImage(picture_.get());
    QPainter p(this);
    p.setClipRegion(event->region());
    if (shown_.size() == size()) p.drawPixmap(0, 0, shown_);
    else p.drawPixmap(rect(), shown_);
  }

 private:
  std::promise<QSize> room_;
  bool roomGiven_ = false;
  std::future<QImage> picture_;
  QPixmap shown_;
};

// Whether section of an INI file's text holds the line key=value, as written.
bool iniHas(const QByteArray& text, const char* section, const QByteArray& line) {
  bool inSection = false;
  for (QByteArray l : text.split('\n')) {
    l = l.trimmed();
    if (l.startsWith('[')) inSection = l == QByteArray("[") + section + "]";
    else if (inSection && l == line) return true;
  }
  return false;
}

QByteArray iniValue(const QByteArray& text, const char* section, const QByteArray& key) {
  bool inSection = false;
  for (QByteArray l : text.split('\n')) {
    l = l.trimmed();
    if (l.startsWith('[')) inSection = l == QByteArray("[") + section + "]";
    else if (inSection && l.startsWith(key + "=")) return l.mid(key.size() + 1);
  }
  return {};
}

QByteArray fileText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tune, streamed from its file by SDL's audio thread and started again at its end. SDL comes in
// only here, as the menu's does.
class StreamedTune {
 public:
  bool start(const QString& wavPath) {
    file_ = std::fopen(QFile::encodeName(wavPath).constData(), "rb");
    if (!file_ || !findData()) return fail("not a PCM wave file");
    void* sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!sdl) return fail("no SDL");
    auto hint = reinterpret_cast<decltype(&SDL_SetHint)>(::dlsym(sdl, "SDL_SetHint"));
    auto init = reinterpret_cast<decltype(&SDL_InitSubSystem)>(::dlsym(sdl, "SDL_InitSubSystem"));
    auto open = reinterpret_cast<decltype(&SDL_OpenAudioDevice)>(::dlsym(sdl, "SDL_OpenAudioDevice"));
    auto pause = reinterpret_cast<decltype(&SDL_PauseAudioDevice)>(::dlsym(sdl, "SDL_PauseAudioDevice"));
    if (!hint || !init || !open || !pause) return fail("SDL lacks a call");
    // SDL would otherwise take SIGTERM for a quit event of its own, and the program would not end.
    hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (init(SDL_INIT_AUDIO) != 0) return fail("SDL audio does not start");
    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = bits_ == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(channels_);
    want.samples = 2048;
    want.callback = &StreamedTune::fill;
    want.userdata = this;
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID device = open(nullptr, 0, &want, &got, 0);
    if (device == 0) return fail("no audio device");
    pause(device, 0);
    return true;
  }

 private:
  bool fail(const char* why) {
    std::fprintf(stderr, "baseline: the tune does not play: %s\n", why);
    return false;
  }
  bool findData() {
    char riff[12];
    if (std::fread(riff, 1, 12, file_) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
      return false;
    }
    for (int chunks = 0; chunks < 64; ++chunks) {
      unsigned char head[8];
      if (std::fread(head, 1, 8, file_) != 8) return false;
      const uint32_t size = head[4] | head[5] << 8 | head[6] << 16 | uint32_t(head[7]) << 24;
      if (std::memcmp(head, "fmt ", 4) == 0) {
        unsigned char fmt[16];
        if (size < 16 || std::fread(fmt, 1, 16, file_) != 16) return false;
        if ((fmt[0] | fmt[1] << 8) != 1) return false;
        channels_ = fmt[2] | fmt[3] << 8;
        rate_ = int(fmt[4] | fmt[5] << 8 | fmt[6] << 16 | uint32_t(fmt[7]) << 24);
        bits_ = fmt[14] | fmt[15] << 8;
        if (std::fseek(file_, long(size - 16 + (size & 1)), SEEK_CUR) != 0) return false;
      } else if (std::memcmp(head, "data", 4) == 0) {
        dataStart_ = std::ftell(file_);
        dataSize_ = size;
        return rate_ > 0 && channels_ > 0 && (bits_ == 8 || bits_ == 16);
      } else if (std::fseek(file_, long(size + (size & 1)), SEEK_CUR) != 0) {
        return false;
      }
    }
    return false;
  }
  static void SDLCALL fill(void* self, Uint8* out, int length) {
    auto* t = static_cast<StreamedTune*>(self);
    // Bounded: a tune with no samples is silence, not a spin.
    for (int turns = 0; length > 0 && turns < 4; ++turns) {
      const long left = t->dataStart_ + long(t->dataSize_) - std::ftell(t->file_);
      const size_t n = std::fread(out, 1, size_t(qMin<long>(length, qMax<long>(left, 0))), t->file_);
      out += n;
      length -= int(n);
      if (length > 0) std::fseek(t->file_, t->dataStart_, SEEK_SET);
    }
    if (length > 0) std::memset(out, t->bits_ == 8 ? 0x80 : 0, size_t(length));
  }

  std::FILE* file_ = nullptr;
  long dataStart_ = 0;
  uint32_t dataSize_ = 0;
  int rate_ = 0, channels_ = 0, bits_ = 0;
};

// Runs action on the first turn of the event loop after window's first paint.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget* window, std::function<void()> action) : QObject(window), action_(std::move(action)) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, action_);
    }
    return false;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString folder = QCoreApplication::applicationDirPath() + "/";
  const QByteArray start = fileText(folder + "menu.ini");
  const QByteArray settings = fileText(folder + "varnix.ini");
  const QByteArray profile = iniValue(settings, "player", "name");
  const bool firstStart = profile.isEmpty() || !QFile::exists(folder + "profiles/" + profile + ".ini");
  const bool music = !iniHas(start, "main", "noMusic=1") &&
                     (settings.isEmpty() || iniHas(settings, "audio", "music_active=1"));

  constexpr int steps = 29;
  Splash* splash = nullptr;
  if (!qEnvironmentVariableIsSet("BASELINE_WITHOUT_SPLASH")) {
    splash = new Splash(folder + "menu/splash.bmp", steps);
    if (!splash->hasPicture()) {
      std::fprintf(stderr, "baseline: no %smenu/splash.bmp: run it from the menu's program folder\n", qPrintable(folder));
      return 1;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      splash->move(screen->geometry().center() - splash->rect().center());
    }
    splash->show();
  }
  auto stepDone = [&] {
    if (!splash) return;
    splash->bar->step();
    splash->raise();
    QCoreApplication::processEvents();
  };
  stepDone();

  QMainWindow w;
  w.setWindowTitle("baseline menu");
  for (const char* m : {"Game", "Singleplayer", "Multiplayer", "Options", "Help"}) {
    QMenu* menu = w.menuBar()->addMenu(m);
    for (int i = 0; i < 4; ++i) menu->addAction(QString("Item %1").arg(i));
  }
  w.setCentralWidget(new Background(folder + "menu/menuBack_000.bmp"));
  w.statusBar()->addWidget(new QLabel("user: "), 1);
  w.statusBar()->addPermanentWidget(new QLabel("v.:0.1.0.0"));
  stepDone();
  stepDone();

  // The first dialog is the profile dialog: a list of the profiles and its buttons.
  auto* profiles = new QDialog(&w);
  {
    auto* column = new QVBoxLayout(profiles);
    auto* list = new QListWidget;
    if (!firstStart) list->addItem(QString::fromUtf8(profile));
    column->addWidget(new QLabel("Profiles"));
    column->addWidget(list);
    auto* buttons = new QDialogButtonBox;
    for (const char* b : {"&New", "&Delete", "&Ok", "&Cancel"}) buttons->addButton(new QPushButton(b), QDialogButtonBox::ActionRole);
    column->addWidget(buttons);
    profiles->setModal(true);
  }
  stepDone();
  std::vector<QDialog*> dialogs{profiles};
  constexpr int dialogCount = 27;
  for (int d = 1; d < dialogCount; ++d) {
    auto* dialog = new QDialog(&w);
    auto* grid = new QGridLayout(dialog);
    for (int i = 0; i < 5; ++i) {
      grid->addWidget(new QLabel("Label"), i, 0);
      grid->addWidget(new QLineEdit, i, 1);
      grid->addWidget(new QComboBox, i, 2);
      grid->addWidget(new QCheckBox("Check"), i, 3);
    }
    grid->addWidget(new QPushButton("&Ok"), 5, 0);
    dialogs.push_back(dialog);
    if (d < dialogCount - 1) stepDone();
  }
  w.setWindowFlags(Qt::FramelessWindowHint);
  if (QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(QRect(QPoint(0, 0), screen->size()));
  StreamedTune tune;
  if (music) new AfterFirstPaint(&w, [&tune, folder] { tune.start(folder + "music/menu.wav"); });
  // The report is told ahead of the tune's start: the sound system loads after the frame, as the
  // menu's does, and is no part of the start-up.
  new FirstFrameReport(&w);
  if (splash) splash->hide();
  w.show();
  if (firstStart) profiles->open();
  return app.exec();
}
