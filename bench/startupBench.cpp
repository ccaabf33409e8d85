// Start-up time (process start to the main window's first frame on the display) and peak memory of the
// menu, each as a ratio to the yardstick program built beside it (baselineMenu: the same splash, bar,
// windows, background, window size and tune in plain Qt), both run the same way in the same run.
//   startupBench MENU_PROGRAM_FOLDER BASELINE_PROGRAM [RUNS]
// Needs an X display of the menu's size (run it under xvfb-run -s "-screen 0 1280x1024x24").
//
// Two starts, each measured on its own: the returning player (a profile made as the program makes a
// new one and chosen at an earlier start, its files as that start left them: the tune plays) and the
// first start (no profile: the profile dialog opens over the main window, and the tune plays too);
// and the returning player once more with menu.ini's noMusic set, so that what the tune adds to each
// program is the difference of the two returning starts. Both programs run from the same program
// folder and read the same splash picture, settings and tune from it.
//
// Fair to both: the runs alternate which program goes first, each program is ended normally and the
// machine settles a moment before the next start; the memory is the peak one second after the first
// frame, so what a program loads just after it (the tune and its sound system) counts; both programs
// report their first frame through the same code and must paint windows of the same size.
//
// A start-up swings by a fifth from one run to the next on a shared machine, and slow spells last
// longer than a run: the ratio that counts is the median of the ratios of the two runs of each pair,
// which a slow spell touches on both sides, printed with the quartiles of those ratios. One pair
// goes first, untimed, so that neither program pays alone for a cold file cache.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fileOps.h"
#include "settings/iniParse.h"

extern char** environ;

namespace {

struct Sample {
  double ms = 0;
  long peakKb = 0;
  std::string frame;  // "<width>x<height>" of the first frame
  bool sound = false;  // SDL was loaded when the memory was read: the tune had started
};

constexpr int settleMs = 300;
constexpr int memoryAfterMs = 1000;

long peakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

bool hasLoaded(pid_t pid, const std::string& library) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

void pauseMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Ends the program the way a session would (SIGTERM, on which the menu gives the desktop back), and
// only after 5 s by force.
void endProgram(pid_t pid) {
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    pauseMs(10);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Starts the program, waits (at most 30 s) for its "painted" line, reads its peak memory a second
// later and ends it.
bool runOnce(const std::string& program, Sample& out) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    return false;
  }
  std::string got;
  size_t mark = std::string::npos;
  while (mark == std::string::npos || got.find('\n', mark) == std::string::npos) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;
    char buf[256];
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    mark = got.find("painted ");
  }
  const auto end = std::chrono::steady_clock::now();
  const bool painted = mark != std::string::npos && got.find('\n', mark) != std::string::npos;
  out.ms = std::chrono::duration<double, std::milli>(end - start).count();
  if (painted) {
    out.frame = got.substr(mark + 8, got.find('\n', mark) - mark - 8);
    pauseMs(memoryAfterMs);
  }
  out.peakKb = peakMemoryKb(pid);
  out.sound = hasLoaded(pid, "libSDL2-2.0.so");
  endProgram(pid);
  ::close(pipeFds[0]);
  return painted;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Quartiles {
  double low = 0, mid = 0, high = 0;
};

Quartiles pairQuartiles(const std::vector<double>& ours, const std::vector<double>& floor) {
  std::vector<double> r;
  for (size_t i = 0; i < ours.size() && i < floor.size(); ++i) r.push_back(ours[i] / floor[i]);
  std::sort(r.begin(), r.end());
  if (r.empty()) return {};
  const auto at = [&](size_t q) { return r[(r.size() - 1) * q / 4]; };
  return {at(1), at(2), at(3)};
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// One start, in a program folder of its own holding the menu and the yardstick side by side.
struct Case {
  Case(const char* t, std::filesystem::path f, bool first, bool music = true)
      : title(t), folder(std::move(f)), firstStart(first), music(music) {}
  const char* title;
  std::filesystem::path folder;
  bool firstStart;
  bool music;  // false: menu.ini says noMusic=1, which both programs obey
  std::vector<double> menuMs, baseMs, menuKb, baseKb;
  std::string menuFrame, baseFrame;
  int menuSound = 0, baseSound = 0;
  struct {
    std::string settings, profile;
  } returning;  // the files the untimed start left behind

  std::string menu() const { return (folder / "menu.exe").string(); }
  std::string baseline() const { return (folder / "baselineMenu").string(); }

  // Puts the profile state back before every start, whatever the last one left.
  void prepare() const {
    std::error_code ignored;
    std::filesystem::remove_all(folder / "profiles", ignored);
    std::filesystem::remove(folder / "varnix.ini", ignored);
    std::filesystem::create_directories(folder / "profiles");
    if (firstStart) return;
    if (!returning.settings.empty()) {
      writeFile(folder / "varnix.ini", returning.settings);
      writeFile(folder / "profiles/bench.ini", returning.profile);
      return;
    }
    // A profile as the program makes a new one, named bench: its settings play the tune.
    std::string settings = defaultSettingsText();
    const std::string unnamed = "name=unnamed\r\n";
    const size_t at = settings.find(unnamed);
    if (at != std::string::npos) settings.replace(at, unnamed.size(), "name=bench\r\n");
    writeFile(folder / "varnix.ini", settings);
    writeFile(folder / "profiles/bench.ini", settings);
  }

  bool run(bool menuTurn, bool keep) {
    Sample s;
    prepare();
    pauseMs(settleMs);
    if (!runOnce(menuTurn ? menu() : baseline(), s)) {
      std::fprintf(stderr, "%s did not paint (%s)\n", menuTurn ? "menu" : "baseline", title);
      return false;
    }
    // A returning player's files are as the menu left them at its last start: the first start of a
    // new profile writes what a new profile lacks (its empty medal record, for one), and a player who
    // comes back does not pay for that again.
    if (menuTurn && !keep && !firstStart) {
      returning.settings = platform::readWholeFile((folder / "varnix.ini").string()).bytes;
      returning.profile = platform::readWholeFile((folder / "profiles/bench.ini").string()).bytes;
      if (returning.settings.empty() || returning.profile.empty()) {
        std::fprintf(stderr, "the menu left no settings behind (%s)\n", title);
        return false;
      }
    }
    if (!keep) return true;
    (menuTurn ? menuMs : baseMs).push_back(s.ms);
    (menuTurn ? menuKb : baseKb).push_back(static_cast<double>(s.peakKb));
    (menuTurn ? menuFrame : baseFrame) = s.frame;
    (menuTurn ? menuSound : baseSound) += s.sound ? 1 : 0;
    return true;
  }

  void print(int runs) const {
    const double tm = median(menuMs), tb = median(baseMs), mm = median(menuKb), mb = median(baseKb);
    const Quartiles t = pairQuartiles(menuMs, baseMs), m = pairQuartiles(menuKb, baseKb);
    std::printf("%s\n", title);
    std::printf("  start-up to first frame: menu %.1f ms, floor %.1f ms, ratio %.2f (aim <= 1.10)\n", tm, tb, t.mid);
    std::printf("      ratios of the %d pairs: quartiles %.2f / %.2f / %.2f; of the medians %.2f\n", runs, t.low,
                t.mid, t.high, tm / tb);
    std::printf("  peak memory 1 s after it: menu %.0f KiB, floor %.0f KiB, ratio %.2f (aim <= 1.15)\n", mm, mb,
                mb > 0 ? mm / mb : 0.0);
    std::printf("      ratios of the %d pairs: quartiles %.2f / %.2f / %.2f\n", runs, m.low, m.mid, m.high);
    std::printf("  first frame: menu %s, floor %s%s\n", menuFrame.c_str(), baseFrame.c_str(),
                menuFrame == baseFrame ? "" : "  (NOT THE SAME SIZE: the ratios compare unlike windows)");
    std::printf("  the tune had started when the memory was read: menu %d of %d runs, floor %d of %d%s\n", menuSound,
                runs, baseSound, runs, menuSound == baseSound ? "" : "  (UNLIKE: one of them was silent)");
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MENU_PROGRAM_FOLDER BASELINE_PROGRAM [RUNS]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path game = argv[1];
  const std::filesystem::path baseline = argv[2];
  const int runs = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 200) : 20;

  char templ[] = "/tmp/menu-bench-XXXXXX";
  const std::filesystem::path work = ::mkdtemp(templ);
  Case cases[] = {{"returning player (profile chosen, the tune plays):", work / "returning", false},
                  {"first start (no profile: the profile dialog over the main window, the tune plays):",
                   work / "first", true},
                  {"returning player without the tune (menu.ini: noMusic=1):", work / "silent", false, false}};
  for (const Case& c : cases) {
    std::filesystem::copy(game, c.folder, std::filesystem::copy_options::recursive);
    // The yardstick finds its files beside itself, as the menu does.
    std::filesystem::copy_file(baseline, c.baseline());
    if (!c.music) {
      std::string ini = platform::readWholeFile((c.folder / "menu.ini").string()).bytes;
      const size_t at = ini.find("noMusic=0");
      if (at == std::string::npos) {
        std::fprintf(stderr, "the program folder's menu.ini has no noMusic=0 line to turn\n");
        std::filesystem::remove_all(work);
        return 1;
      }
      ini.replace(at, 9, "noMusic=1");
      writeFile(c.folder / "menu.ini", ini);
    }
  }
  std::filesystem::create_directories(work / "run");
  std::filesystem::permissions(work / "run", std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
  ::setenv("VARNIX_REPORT_FIRST_PAINT", "1", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);

  bool ok = true;
  for (Case& c : cases) {
    ok = ok && c.run(false, false) && c.run(true, false);
    for (int i = 0; ok && i < runs; ++i) {
      // Rotating order: neither program always comes first after the settle, or always second.
      for (int k = 0; ok && k < 2; ++k) ok = c.run((i + k) % 2 == 1, true);
    }
  }
  std::filesystem::remove_all(work);
  if (!ok) return 1;
  for (const Case& c : cases) c.print(runs);
  // What the tune adds once it plays: the sound system, the device and what is kept of the tune.
  const double menuTune = median(cases[0].menuKb) - median(cases[2].menuKb);
  const double floorTune = median(cases[0].baseKb) - median(cases[2].baseKb);
  std::printf("the tune's growth (returning player with it, less without): menu %.0f KiB, floor %.0f KiB, "
              "difference %.0f KiB\n",
              menuTune, floorTune, menuTune - floorTune);
  std::printf("(medians of %d runs each, in rotating order; memory: peak %d ms after the first frame)\n", runs,
              memoryAfterMs);
  return 0;
}
