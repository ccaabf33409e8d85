// Start-up time (process start to the main window's first paint) and peak memory of the menu, each as
// a ratio to the baseline program built beside it, both run the same way in the same run.
//   startupBench MENU_PROGRAM_FOLDER BASELINE_PROGRAM [RUNS]
// Needs an X display (run it under xvfb-run).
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
#include <vector>

extern char** environ;

namespace {

struct Sample {
  double ms = 0;
  long peakKb = 0;
};

long peakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// Starts the program, waits (at most 30 s) for its "painted" line, reads its peak memory and ends it.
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
  bool painted = false;
  while (!painted) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;
    char buf[256];
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    painted = got.find("painted\n") != std::string::npos;
  }
  const auto end = std::chrono::steady_clock::now();
  out.ms = std::chrono::duration<double, std::milli>(end - start).count();
  out.peakKb = peakMemoryKb(pid);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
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
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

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
  for (int i = 0; i < runs; ++i) {
    Sample s;
    if (!runOnce(baseline, s)) return std::fprintf(stderr, "baseline did not paint\n"), 1;
    baseMs.push_back(s.ms);
    baseKb.push_back(static_cast<double>(s.peakKb));
    if (!runOnce(menu, s)) return std::fprintf(stderr, "menu did not paint\n"), 1;
    menuMs.push_back(s.ms);
    menuKb.push_back(static_cast<double>(s.peakKb));
  }
  std::filesystem::remove_all(work);

  const double tm = median(menuMs), tb = median(baseMs), mm = median(menuKb), mb = median(baseKb);
  std::printf("start-up to first paint: menu %.1f ms, baseline %.1f ms, ratio %.2f (aim <= 1.30)\n", tm, tb, tm / tb);
  std::printf("peak memory:             menu %.0f KiB, baseline %.0f KiB, ratio %.2f (aim <= 1.30)\n", mm, mb, mm / mb);
  std::printf("(median of %d runs each, alternating)\n", runs);
  return 0;
}
