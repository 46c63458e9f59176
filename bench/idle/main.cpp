// tindral-idle: what an open editor costs while nothing changes, under a virtual X server.
//   tindral-idle plugin [SECONDS]  the bundle's editor in the test host's window, on the
//                                  host's run loop: the loop's wake-ups, the process's CPU
//                                  and its write calls (each X request batch is one) over
//                                  SECONDS (30), first with nothing at all changing, then
//                                  with the host handing over unchanged meter figures 30
//                                  times a second as hosts do;
//   tindral-idle app PROGRAM [SECONDS]  the standalone program (PROGRAM, e.g.
//                                  build/TindralApp) in a fresh home: the window thread's
//                                  wake-ups (voluntary context switches), CPU and write
//                                  calls, and the whole program's CPU.
// Prints one line per measurement. Times are noisy on a shared machine; the wake-up and
// write counts are not.
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plugin/meter_params.h"
#include "pluginterfaces/gui/iplugview.h"
#include "tests/host/plugin_host.h"
#include "tests/ui_x11/test_host.h"
#include "tests/ui_x11/x_server.h"

extern char** environ;

namespace {

using namespace Steinberg;
using Clock = std::chrono::steady_clock;
using Tindral::ui::test::XServer;

double cpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/PID/io or /proc/PID/task/TID/status ("name: value"), or -1.
long long procField(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::atoll(line.c_str() + name.size() + 1);
  }
  return -1;
}

// The CPU time of one thread so far, in seconds.
double threadCpu(pid_t pid, pid_t tid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
  long long ns = 0;
  return in >> ns ? static_cast<double>(ns) / 1e9 : 0.0;
}

// The CPU time of every thread of a process so far, in seconds (the scheduler's figure in
// nanoseconds: finer than the clock ticks of /proc/PID/stat).
double processCpu(pid_t pid) {
  namespace fs = std::filesystem;
  double total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    long long ns = 0;
    if (in >> ns) total += static_cast<double>(ns) / 1e9;
  }
  return total;
}

void report(const char* what, double seconds, long long wakeups, double cpu, long long writes) {
  std::printf("%-40s %5.1f s: %7.2f wake-ups/s, %6.3f %% of a core, %lld write calls\n", what, seconds,
              static_cast<double>(wakeups) / seconds, 100.0 * cpu / seconds, writes);
}

// Runs the host's loop for `seconds`; counts the rounds that woke for something.
long long runLoop(Tindral::ui::test::TestPlugFrame& host, double seconds) {
  const auto end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  long long rounds = 0;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    host.loop.runOnce(static_cast<int>(left));
    if (Clock::now() < end) ++rounds;  // the last round's time-out is the end, not a wake-up
  }
  return rounds;
}

void measure(const char* what, Tindral::ui::test::TestPlugFrame& host, double seconds) {
  rusage before{}, after{};
  const long long writesBefore = procField("/proc/self/io", "syscw");
  getrusage(RUSAGE_SELF, &before);
  const long long wakeups = runLoop(host, seconds);
  getrusage(RUSAGE_SELF, &after);
  const long long writes = procField("/proc/self/io", "syscw") - writesBefore;
  report(what, seconds, wakeups, cpuSeconds(after) - cpuSeconds(before), writes);
}

int measurePlugin(double seconds) {
  // FFTW stays loaded across the module's unload, as in a host where others use it.
  dlopen("libfftw3.so.3", RTLD_NOW | RTLD_NODELETE);
  Tindral::test::PluginModule module;
  if (!module.loaded()) {
    std::fprintf(stderr, "tindral-idle: %s\n", module.error().c_str());
    return 1;
  }
  int status = 0;
  {
    Tindral::test::PluginInstance instance(module.factory());
    Tindral::ui::test::TestPlugFrame host;
    Tindral::ui::test::ForeignWindow parent(1000, 640);
    IPtr<IPlugView> view = owned(instance.controller()->createView("editor"));
    if (!view) return 1;
    view->setFrame(&host);
    if (view->attached(parent.handle(), kPlatformTypeX11EmbedWindowID) != kResultTrue) {
      std::fprintf(stderr, "tindral-idle: the editor did not attach\n");
      status = 1;
    } else {
      host.loop.runFor(2000);  // the first paint and whatever follows it settle
      measure("plug-in editor, nothing changes", host, seconds);
      // As hosts hand output parameters over: unchanged figures, 30 times a second.
      Vst::IEditController* controller = instance.controller();
      const auto tick = host.loop.startTimer(33, [controller] {
        controller->setParamNormalized(Tindral::MeterId::Voices,
                                       controller->getParamNormalized(Tindral::MeterId::Voices));
        controller->setParamNormalized(Tindral::MeterId::Load,
                                       controller->getParamNormalized(Tindral::MeterId::Load));
      });
      measure("  + unchanged meters from the host (30/s)", host, seconds);
      host.loop.stopTimer(tick);
      view->removed();
    }
    view->setFrame(nullptr);
  }
  return status;
}

int measureApp(const char* program, double seconds) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/tindral-idle-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  for (const char* sub : {"home", "run", "config", "data"}) fs::create_directories(dir / sub);
  fs::permissions(dir / "run", fs::perms::owner_all);
  std::vector<std::string> env = {
      "HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "run").string(),
      "XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_DATA_HOME=" + (dir / "data").string()};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program;
  // An instance of its own: no other start on the machine reaches this window.
  std::string instance = "--instance=TindralIdle-" + dir.filename().string();
  char* argv[] = {path.data(), instance.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
    std::fprintf(stderr, "tindral-idle: cannot start %s\n", program);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));  // started, painted, settled
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string mainStatus = proc + "/task/" + std::to_string(pid) + "/status";
  const long long switchesBefore = procField(mainStatus, "voluntary_ctxt_switches");
  const std::string mainIo = proc + "/task/" + std::to_string(pid) + "/io";
  const long long writesBefore = procField(mainIo, "syscw");
  const double cpuBefore = processCpu(pid);
  const double mainCpuBefore = threadCpu(pid, pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const long long wakeups = procField(mainStatus, "voluntary_ctxt_switches") - switchesBefore;
  const long long writes = procField(mainIo, "syscw") - writesBefore;
  const double cpu = processCpu(pid) - cpuBefore;
  const double mainCpu = threadCpu(pid, pid) - mainCpuBefore;
  const bool alive = switchesBefore >= 0 && wakeups >= 0;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  if (!alive) {
    std::fprintf(stderr, "tindral-idle: the program ended early\n");
    return 1;
  }
  report("TindralApp, window thread", seconds, wakeups, mainCpu, writes);
  std::printf("%-40s %5.1f s: %6.3f %% of a core\n", "TindralApp, whole program", seconds,
              100.0 * cpu / seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "plugin" && !(mode == "app" && argc > 2)) {
    std::fprintf(stderr, "usage: tindral-idle plugin [SECONDS] | tindral-idle app PROGRAM [SECONDS]\n");
    return 2;
  }
  const int secondsArg = mode == "plugin" ? 2 : 3;
  const double seconds = argc > secondsArg ? std::atof(argv[secondsArg]) : 30.0;
  if (!(seconds > 0)) return 2;
  if (!XServer::ensure()) {
    std::fprintf(stderr, "tindral-idle: no X server: %s\n", XServer::whyUnavailable().c_str());
    return 1;
  }
  const int status = mode == "plugin" ? measurePlugin(seconds) : measureApp(argv[2], seconds);
  XServer::stop();
  return status;
}
