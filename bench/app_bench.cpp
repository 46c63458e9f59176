// The standalone program: start to first painted window (a fresh process each time, under a
// virtual X server), and the audio thread's cost per device block for the default sound at
// 48 kHz with nothing held, as a real-time factor.
#include "app/app.h"
#include "tests/support/scripted_audio_output.h"
#include "tests/ui_x11/x_server.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

// Nanoseconds from entry to first paint of one run of the helper, or -1.
long long runAppStart(const std::string& folder) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::string helper = TINDRAL_APP_START_HELPER;
  std::string dir = folder;
  char* argv[] = {helper.data(), dir.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return -1;
  }
  std::string text;
  char buffer[64];
  ssize_t n = 0;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  long long ns = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(text.c_str(), "%lld", &ns) != 1)
    return -1;
  return ns;
}

// Iteration time: entry to first painted window of TindralApp (target: under 300 ms).
void BM_AppStart(benchmark::State& state) {
  if (!Tindral::ui::test::XServer::ensure()) {
    state.SkipWithError(Tindral::ui::test::XServer::whyUnavailable().c_str());
    return;
  }
  char pattern[] = "/tmp/tindral-bench-start-XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state) {
    long long ns = runAppStart(pattern);
    if (ns < 0) {
      state.SkipWithError("tindral-app-start failed");
      break;
    }
    state.SetIterationTime(ns * 1e-9);
  }
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_AppStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Iteration time: the audio thread's work for one 10 ms device block (480 frames) at
// 48 kHz with the default sound and nothing held: the event exchange, the render and the
// conversion to the device's float frames. Counter rt: audio seconds per second of work.
void BM_AudioThreadBlock(benchmark::State& state) {
  using namespace Tindral;
  using Clock = std::chrono::steady_clock;
  constexpr uint32_t kFrames = 480;
  constexpr int kBlocksPerRun = 1000;
  test::ScriptedAudioOutput output;
  double workSeconds = 0;
  for (auto _ : state) {
    // A fresh App per run: the device loop runs until the App is told to stop.
    App app(output);
    for (int32_t id = 0; id < kParamCount; ++id) app.setParameter(id, paramSpec(id).defaultValue);
    Clock::time_point first;
    double seconds = 0;
    output.setWakeHook([&](test::ScriptedAudioStream& s) {
      if (s.blocks == 0) first = Clock::now();
      if (s.blocks == kBlocksPerRun) {
        seconds = std::chrono::duration<double>(Clock::now() - first).count();
        app.requestStop();
      }
    });
    output.addDevice({{48000, 2, platform::SampleFormat::kFloat32}, kFrames});
    app.playDefaultDevice();
    state.SetIterationTime(seconds / kBlocksPerRun);
    workSeconds += seconds;
  }
  const double audioSeconds = static_cast<double>(state.iterations()) * kBlocksPerRun * kFrames / 48000.0;
  state.counters["rt"] = audioSeconds / workSeconds;
}
BENCHMARK(BM_AudioThreadBlock)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
