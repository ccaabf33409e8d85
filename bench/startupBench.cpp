// Start-up time (process start to the main window's first frame on the display) and peak memory of the
// menu, each as a ratio to the baseline program built beside it, both run the same way in the same run.
//   startupBench MENU_PROGRAM_FOLDER BASELINE_PROGRAM [RUNS]
// Needs an X display of the menu's size (run it under xvfb-run -s "-screen 0 1280x1024x24").
//
// Fair to both: the runs alternate which program goes first, each program is ended normally and the
// machine settles a moment before the next start; the memory is the peak one second after the first
// frame, so what a program loads just after it (the menu's sound and music) counts; both programs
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
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double ms = 0;
  long peakKb = 0;
  std::string frame;  // "<width>x<height>" of the first frame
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
  endProgram(pid);
  ::close(pipeFds[0]);
  return painted;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s MENU_PROGRAM_FOLDER BASELINE_PROGRAM [RUNS]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path game = argv[1];
  const std::string baseline = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;

  // The menu runs from a program folder of its own, with a profile so that start-up is the usual one.
  char templ[] = "/tmp/menu-bench-XXXXXX";
  const std::filesystem::path work = ::mkdtemp(templ);
  std::filesystem::copy(game, work / "game", std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(work / "game/profiles");
  std::ofstream(work / "game/varnix.ini") << "[player]\r\nname=bench\r\n";
  std::ofstream(work / "game/profiles/bench.ini") << "[player]\r\nname=bench\r\n";
  std::filesystem::create_directories(work / "run");
  std::filesystem::permissions(work / "run", std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
  ::setenv("VARNIX_REPORT_FIRST_PAINT", "1", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string menu = (work / "game/menu.exe").string();

  std::vector<double> menuMs, baseMs, menuKb, baseKb;
  std::string menuFrame, baseFrame;
  for (const std::string& program : {baseline, menu}) {
    Sample warm;
    pauseMs(settleMs);
    (void)runOnce(program, warm);
  }
  for (int i = 0; i < runs; ++i) {
    // Rotating order: neither program always comes first after the settle, or always second.
    for (int k = 0; k < 2; ++k) {
      const bool menuTurn = (i + k) % 2 == 1;
      Sample s;
      pauseMs(settleMs);
      if (!runOnce(menuTurn ? menu : baseline, s)) {
        std::fprintf(stderr, "%s did not paint\n", menuTurn ? "menu" : "baseline");
        std::filesystem::remove_all(work);
        return 1;
      }
      (menuTurn ? menuMs : baseMs).push_back(s.ms);
      (menuTurn ? menuKb : baseKb).push_back(static_cast<double>(s.peakKb));
      (menuTurn ? menuFrame : baseFrame) = s.frame;
    }
  }
  std::filesystem::remove_all(work);

  const double tm = median(menuMs), tb = median(baseMs), mm = median(menuKb), mb = median(baseKb);
  std::vector<double> pairRatios;
  for (size_t i = 0; i < menuMs.size(); ++i) pairRatios.push_back(menuMs[i] / baseMs[i]);
  std::sort(pairRatios.begin(), pairRatios.end());
  const auto quartile = [&](size_t q) { return pairRatios[(pairRatios.size() - 1) * q / 4]; };
  std::printf("start-up to first frame: menu %.1f ms, baseline %.1f ms, ratio %.2f (aim <= 1.30)\n", tm, tb,
              quartile(2));
  std::printf("                         (ratios of the pairs: quartiles %.2f / %.2f / %.2f; of the medians %.2f)\n",
              quartile(1), quartile(2), quartile(3), tm / tb);
  std::printf("peak memory:             menu %.0f KiB, baseline %.0f KiB, ratio %.2f (aim <= 1.30)\n", mm, mb, mm / mb);
  std::printf("first frame: menu %s, baseline %s%s\n", menuFrame.c_str(), baseFrame.c_str(),
              menuFrame == baseFrame ? "" : "  (NOT THE SAME SIZE: the ratios compare unlike windows)");
  std::printf("(medians of %d runs each, in rotating order; memory: peak %d ms after the first frame)\n", runs,
              memoryAfterMs);
  return 0;
}
