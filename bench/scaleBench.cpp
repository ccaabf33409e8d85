// How start-up costs grow with the data: the language work of the start (the tables and the
// localisation of every window) for a language file 1, 10 and 100 times the size of the demo's, and
// the opening of the profile dialog for 100, 1,000 and 10,000 profiles. Each cost is printed beside the
// smallest case of its kind, measured in the same run, so the growth reads as a ratio against the
// growth of the data: linear means the two ratios are alike.
//
// A start reads its language file once, so each language run is a first read: a new file (a new
// inode, other bytes, another size) written just before, which nothing the menu keeps from the run
// before can answer. The file is in the system's cache then, as a file written or read shortly before
// a start is; the figures are what the menu itself spends on it.
//   scaleBench MENU_PROGRAM_FOLDER [RUNS]
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/programFolder.h"
#include "settings/profile.h"
#include "shell/gameResoruces.h"
#include "shell/main.h"
#include "shell/skinLoad.h"
#include "shell/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

double millis(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The demo's language file grown to factor times its size: the real texts first, then sections and
// keys nobody reads, as a file with many languages or long texts would hold. Every run's file has
// texts of its own, and a length of its own.
std::string grownLanguageFile(const std::string& demo, int factor, int run) {
  std::string out = demo;
  std::string text = "=a text nobody reads in run ";
  text.append(std::to_string(run)).append("\r\n");
  out.append("\r\n[run]\r\nnumber=").append(size_t(run % 97), 'x').append("\r\n");
  for (int copy = 1; out.size() < demo.size() * size_t(factor); ++copy) {
    out += "\r\n[unused_";
    out += std::to_string(copy);
    out += "]\r\n";
    for (int k = 0; k < 40; ++k) out.append("key_").append(std::to_string(k)).append(text);
  }
  return out;
}

// Written beside and renamed over, so the file is a new one, as a file put there by an installer is.
void replaceFile(const std::filesystem::path& p, const std::string& bytes) {
  const std::filesystem::path fresh = p.string() + ".new";
  writeFile(fresh, bytes);
  std::filesystem::rename(fresh, p);
}

// Resident memory once the heap's free space is given back: what is held, not what was once used.
long residentKb() {
  ::malloc_trim(0);
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MENU_PROGRAM_FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  qputenv("VARNIX_COPYDATA_SCOPE", QByteArray("scale-bench-") + QByteArray::number(qint64(::getpid())));
  QApplication app(argc, argv);
  // The off-screen platform complains about every window brought to the front; it says nothing here.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

  // The demo program folder, copied, with noMusic and windowed so nothing but the windows is made.
  QTemporaryDir work;
  const std::filesystem::path game = work.path().toStdString() + "/game";
  std::filesystem::copy(argv[1], game, std::filesystem::copy_options::recursive);
  writeFile(game / "menu.ini", "[main]\r\nnoMusic=1\r\nnoVideoSwitch=1\r\nnoFullscreen=1\r\n");
  platform::setProgramFolder(game.string());
  const std::string demo = readFile(game / "language.ini");

  FRM_skinLoad = new TFRM_skinLoad();
  FRM_skinLoad->setProgressMax(29);
  loadLanguageTables();
  FRM_skinLoad->progressStep();
  if (!createWindows()) return std::fprintf(stderr, "the windows could not be made\n"), 1;
  FRM_skinLoad->hide();

  std::printf("language work at start, first read of a new file each run (tables and localisation of every window):\n");
  const int factors[] = {1, 10, 100};
  double first = 0;
  size_t firstSize = 0;
  long residentBefore = 0;
  int run = 0;
  for (const int factor : factors) {
    std::vector<double> t;
    size_t size = 0;
    for (int i = 0; i < runs; ++i) {
      const std::string bytes = grownLanguageFile(demo, factor, ++run);
      size = bytes.size();
      replaceFile(game / "language.ini", bytes);
      const auto a = Clock::now();
      loadLanguageTables();
      localizeWindows();
      t.push_back(millis(a, Clock::now()));
    }
    if (factor == 1) residentBefore = residentKb();
    const double ms = median(t);
    if (factor == 1) first = ms, firstSize = size;
    std::printf("  %8zu bytes (x%5.1f): %8.2f ms (x%5.1f), held after it %+6.1f MiB against x1\n", size,
                double(size) / double(firstSize), ms, ms / first, double(residentKb() - residentBefore) / 1024);
  }
  replaceFile(game / "language.ini", demo);

  std::printf("profile dialog opening (prepared and shown, list filled):\n");
  const int counts[] = {100, 1000, 10000};
  std::filesystem::create_directories(game / "profiles");
  int made = 0;
  double firstPrep = 0;
  for (const int count : counts) {
    for (; made < count; ++made) {
      writeFile(game / "profiles" / ("player" + std::to_string(made) + ".ini"), "[player]\r\nname=x\r\n");
    }
    std::vector<double> t;
    for (int i = 0; i < std::max(3, runs / 3); ++i) {
      const auto a = Clock::now();
      // Opening as the start does, without the modal run: prepared, then shown (which fills the list).
      FRM_profile->prepare("user: player0");
      FRM_profile->show();
      t.push_back(millis(a, Clock::now()));
      FRM_profile->hide();
    }
    const double ms = median(t);
    if (count == counts[0]) firstPrep = ms;
    std::printf("  %6d profiles (x%5.1f): %8.2f ms (x%5.1f), %.2f us a profile\n", count,
                double(count) / counts[0], ms, ms / firstPrep, ms * 1000 / count);
  }
  std::printf("(medians of %d runs, each language run a first read; linear growth: the two ratios of a line are"
              " alike)\n", runs);
  return 0;
}
