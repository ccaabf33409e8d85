// The stand-in engine. It does what the menu relies on the engine for, and nothing more: it is started
// with a command line, loads the plug-in from its own folder, reports its start, leaves a single-player
// result in varnix.ini and reports its end. A person drives it through its window (full screen for
// "-d gfx_videoFullscreen", a window for "-d gfx_videoWindowed", in front with the keyboard as a game
// comes up; Alt+W wins, Alt+L loses, Alt+B calls the menu back, Alt+Q quits); a test drives it
// through VARNIX_ACKNEX_SCRIPT, a comma-separated list of steps run in order:
//   win, lose    write [single] result (only for a "-d singleplayer" command line)
//   restart      Pontel_sendAcknexRestart (the menu is wanted back, the game keeps running)
//   close        Pontel_sendAcknexClose, then end with exit code 0
//   wait:<ms>    pause (at most 10000 ms)
//   crash        end at once with exit code 3, without the close notification
// A script that runs out without "close" ends with exit code 0, also without the notification.
// Exit codes: 2 for a script it cannot read, 4 when the plug-in cannot be loaded.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/fileOps.h"
#include "settings/iniDocument.h"

namespace {

using var = int32_t;

constexpr char scriptVariable[] = "VARNIX_ACKNEX_SCRIPT";
constexpr int longestWaitMs = 10000;

// What the engine hands a plug-in when loading it. The plug-in only keeps the address; the contents are
// ours to choose.
struct EngineInterface {
  char name[16] = "acknex stand-in";
} engineInterface;

struct Plugin {
  var (*entry)(void*) = nullptr;
  var (*started)() = nullptr;
  var (*restart)() = nullptr;
  var (*close)() = nullptr;
};

std::string ownFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string s(path, size_t(n));
  return s.substr(0, s.rfind('/') + 1);
}

bool hasDefine(const std::string& commandLine, const char* name) {
  return (" " + commandLine + " ").find(std::string(" -d ") + name + " ") != std::string::npos;
}

std::string workingFolder() {
  char path[4096];
  return ::getcwd(path, sizeof path) ? path : "?";
}

void appendLine(const std::string& file, const std::string& line) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "acknex: cannot write %s: %s\n", file.c_str(), std::strerror(errno));
    return;
  }
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) != ssize_t(text.size())) {
    std::fprintf(stderr, "acknex: cannot write %s: %s\n", file.c_str(), std::strerror(errno));
  }
  ::close(fd);
}

std::optional<Plugin> loadPlugin(const std::string& folder) {
  const std::string path = folder + "libPontel.so";
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "acknex: cannot load %s: %s\n", path.c_str(), ::dlerror());
    return std::nullopt;
  }
  Plugin p;
  p.entry = reinterpret_cast<var (*)(void*)>(::dlsym(library, "A5_DLLAPI"));
  p.started = reinterpret_cast<var (*)()>(::dlsym(library, "Pontel_sendAcknexStarted"));
  p.restart = reinterpret_cast<var (*)()>(::dlsym(library, "Pontel_sendAcknexRestart"));
  p.close = reinterpret_cast<var (*)()>(::dlsym(library, "Pontel_sendAcknexClose"));
  if (!p.entry || !p.started || !p.restart || !p.close) {
    std::fprintf(stderr, "acknex: %s lacks an entry point\n", path.c_str());
    return std::nullopt;
  }
  return p;
}

var report(const char* name, var result) {
  std::fprintf(stderr, "acknex: %s -> %d\n", name, int(result));
  std::fflush(stderr);
  return result;
}

// The game's script ends a single-player game by leaving its outcome for the menu to score.
void writeResult(bool singleplayer, const char* result) {
  if (!singleplayer) {
    std::fprintf(stderr, "acknex: %s: not a single-player game, no result written\n", result);
    return;
  }
  const std::string path = "varnix.ini";  // the working directory is the program folder
  const platform::ReadResult read = platform::readWholeFile(path);
  if (read.status != platform::ReadStatus::ok && read.status != platform::ReadStatus::missing) {
    std::fprintf(stderr, "acknex: cannot read %s: %s\n", path.c_str(), read.error.c_str());
    return;
  }
  settings::IniDocument ini = settings::IniDocument::parse(read.bytes);
  ini.set("single", "result", result);
  std::string error;
  if (platform::writeFileAtomically(path, ini.serialize(), error)) {
    std::fprintf(stderr, "acknex: [single] result=%s written\n", result);
  } else {
    std::fprintf(stderr, "acknex: cannot write %s: %s\n", path.c_str(), error.c_str());
  }
}

struct Step {
  enum Kind { win, lose, restart, close, wait, crash } kind;
  int ms = 0;
};

std::string trimmed(std::string s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
  return s;
}

std::optional<std::vector<Step>> parseScript(const std::string& script) {
  std::vector<Step> steps;
  size_t start = 0;
  while (start <= script.size()) {
    const size_t comma = std::min(script.find(',', start), script.size());
    const std::string word = trimmed(script.substr(start, comma - start));
    start = comma + 1;
    if (word.empty()) continue;
    if (word == "win") steps.push_back({Step::win});
    else if (word == "lose") steps.push_back({Step::lose});
    else if (word == "restart") steps.push_back({Step::restart});
    else if (word == "close") steps.push_back({Step::close});
    else if (word == "crash") steps.push_back({Step::crash});
    else if (word.rfind("wait:", 0) == 0) {
      const std::string number = word.substr(5);
      char* end = nullptr;
      const long ms = std::strtol(number.c_str(), &end, 10);
      if (number.empty() || *end != '\0' || ms < 0) {
        std::fprintf(stderr, "acknex: bad step '%s'\n", word.c_str());
        return std::nullopt;
      }
      steps.push_back({Step::wait, int(std::min<long>(ms, longestWaitMs))});
    } else {
      std::fprintf(stderr, "acknex: unknown step '%s'\n", word.c_str());
      return std::nullopt;
    }
  }
  return steps;
}

int runScript(const std::vector<Step>& steps, const Plugin& plugin, bool singleplayer) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::win: writeResult(singleplayer, "win"); break;
      case Step::lose: writeResult(singleplayer, "lose"); break;
      case Step::restart: report("Pontel_sendAcknexRestart", plugin.restart()); break;
      case Step::wait: std::this_thread::sleep_for(std::chrono::milliseconds(step.ms)); break;
      case Step::close:
        report("Pontel_sendAcknexClose", plugin.close());
        return 0;
      case Step::crash:
        std::fprintf(stderr, "acknex: crashing\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
  }
  return 0;
}

class EngineWindow : public QWidget {
 public:
  EngineWindow(const Plugin& plugin, const std::string& commandLine, const std::string& folder,
               bool singleplayer)
      : plugin_(plugin) {
    setWindowTitle("Varnix engine (stand-in)");
    auto* layout = new QVBoxLayout(this);
    auto* line = new QLabel(QString::fromLocal8Bit(commandLine.c_str()), this);
    line->setObjectName("LBL_commandLine");
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* where = new QLabel("in " + QString::fromLocal8Bit(folder.c_str()), this);
    where->setTextFormat(Qt::PlainText);
    status_ = new QLabel(singleplayer ? "single-player game" : "not a single-player game", this);
    status_->setTextFormat(Qt::PlainText);
    layout->addWidget(line);
    layout->addWidget(where);
    layout->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    const auto add = [&](const char* name, const char* caption, auto action) {
      auto* b = new QPushButton(caption, this);
      b->setObjectName(name);
      connect(b, &QPushButton::clicked, this, action);
      buttons->addWidget(b);
    };
    add("BTN_win", "&Win", [this, singleplayer] {
      writeResult(singleplayer, "win");
      status_->setText(singleplayer ? "result: win" : "not a single-player game: no result");
    });
    add("BTN_lose", "&Lose", [this, singleplayer] {
      writeResult(singleplayer, "lose");
      status_->setText(singleplayer ? "result: lose" : "not a single-player game: no result");
    });
    add("BTN_restart", "&Back to menu", [this] {
      const var r = report("Pontel_sendAcknexRestart", plugin_.restart());
      status_->setText(QString("restart notification: %1").arg(r));
    });
    add("BTN_quit", "&Quit", [this] { close(); });
    layout->addLayout(buttons);
  }

 protected:
  // However the window goes (Quit or the title bar), the game tells the menu it is closing.
  void closeEvent(QCloseEvent* event) override {
    if (!closed_) {
      closed_ = true;
      report("Pontel_sendAcknexClose", plugin_.close());
    }
    event->accept();
  }

 private:
  Plugin plugin_;
  QLabel* status_ = nullptr;
  bool closed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  const std::string folder = ownFolder();
  const std::string cwd = workingFolder();
  appendLine(folder + "acknex.log", "cwd=" + cwd + "\t" + commandLine);
  const bool singleplayer = hasDefine(commandLine, "singleplayer");
  const bool fullscreen = hasDefine(commandLine, "gfx_videoFullscreen");

  const char* script = std::getenv(scriptVariable);
  std::optional<std::vector<Step>> steps;
  if (script) {
    steps = parseScript(script);
    if (!steps) return 2;
  }

  const std::optional<Plugin> plugin = loadPlugin(folder);
  if (!plugin) return 4;
  report("A5_DLLAPI", plugin->entry(&engineInterface));
  report("Pontel_sendAcknexStarted", plugin->started());

  if (steps) return runScript(*steps, *plugin, singleplayer);

  QApplication app(argc, argv);
  EngineWindow window(*plugin, commandLine, cwd, singleplayer);
  if (fullscreen) {
    window.showFullScreen();
  } else {
    window.show();
  }
  window.raise();
  window.activateWindow();
  return app.exec();
}
