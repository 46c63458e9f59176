// Creating the plug-in as a host's scan does: the first processor and controller of a
// fresh process (module load, wavetable bank build, both initialised), and creations
// once the module is warm. Each run is a new process (tindral-plugin-create), timed from
// inside, so the bank is built every time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

namespace {

struct Creation {
  double firstSeconds = 0.0;
  double warmSeconds = 0.0;
  bool ok = false;
};

Creation runHelper() {
  Creation result;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::string helper = TINDRAL_PLUGIN_CREATE_HELPER;
  std::string bundle = TINDRAL_BUNDLE_BINARY;
  std::string warm = "10";
  char* argv[] = {helper.data(), bundle.data(), warm.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return result;
  }
  std::string text;
  char buffer[128];
  ssize_t n = 0;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  long long first = 0;
  long long warmNs = 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      std::sscanf(text.c_str(), "%lld %lld", &first, &warmNs) == 2) {
    result = {first * 1e-9, warmNs * 1e-9, true};
  }
  return result;
}

// One helper process per iteration; the iteration time is the measurement `seconds` picks.
void timeCreations(benchmark::State& state, double Creation::*seconds) {
  for (auto _ : state) {
    const Creation c = runHelper();
    if (!c.ok) {
      state.SkipWithError("tindral-plugin-create failed");
      return;
    }
    state.SetIterationTime(c.*seconds);
  }
}

// Iteration time: the first creation in a fresh process (target: under 150 ms).
void BM_PluginCreate(benchmark::State& state) {
  timeCreations(state, &Creation::firstSeconds);
}
BENCHMARK(BM_PluginCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Iteration time: one more creation once the module is loaded and the bank built.
void BM_PluginCreateWarm(benchmark::State& state) {
  timeCreations(state, &Creation::warmSeconds);
}
BENCHMARK(BM_PluginCreateWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
