// The standalone program: start to first painted window (a fresh process each time, under a
// virtual X server), and the audio thread's cost per device block for the default sound at
// 48 kHz with nothing held, as a real-time factor.
#include "app/app.h"
#include "bench/helper_process.h"
#include "tests/support/scripted_audio_output.h"
#include "tests/ui_x11/x_server.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Nanoseconds from entry to first paint of one run of the helper, or -1.
long long runAppStart(const std::string& folder) {
  const auto text = Tindral::bench::runHelperProcess({TINDRAL_APP_START_HELPER, folder});
  long long ns = -1;
  if (!text || std::sscanf(text->c_str(), "%lld", &ns) != 1) return -1;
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
  // The program reads and writes the user's folders (the sound it keeps, the samples
  // folder): a scratch home for the runs, the real one untouched.
  const std::string home = std::string(pattern) + "/home";
  std::filesystem::create_directories(home);
  const char* savedHome = std::getenv("HOME");
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string oldHome = savedHome ? savedHome : "", oldConfig = savedConfig ? savedConfig : "";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  for (auto _ : state) {
    long long ns = runAppStart(pattern);
    if (ns < 0) {
      state.SkipWithError("tindral-app-start failed");
      break;
    }
    state.SetIterationTime(ns * 1e-9);
  }
  if (savedHome)
    ::setenv("HOME", oldHome.c_str(), 1);
  else
    ::unsetenv("HOME");
  if (savedConfig)
    ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_AppStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Iteration time: the audio thread's work for one 10 ms device block (480 frames) at
// 48 kHz with the default sound and nothing held: the event batch, the render and the
// conversion to the device's float frames. Counter rt: audio seconds per second of work.
void BM_AudioThreadBlock(benchmark::State& state) {
  using namespace Tindral;
  using Clock = std::chrono::steady_clock;
  constexpr uint32_t kFrames = 480;
  constexpr int kBlocksPerRun = 1000;
  test::ScriptedAudioOutput output;
  double workSeconds = 0;
  for (auto _ : state) {
    // A fresh App per run, played one opening at a time on this thread until told to stop.
    App app(output);
    for (int32_t id = 0; id < kParamCount; ++id) app.setParameter(id, paramSpec(id).defaultValue);
    Clock::time_point first;
    double seconds = 0;
    output.setWakeHook([&](test::ScriptedAudioStream& s) {
      if (s.blocks == 0) first = Clock::now();
      if (s.blocks == kBlocksPerRun) {
        seconds = std::chrono::duration<double>(Clock::now() - first).count();
        output.requestStop();
      }
    });
    output.addDevice({{48000, 2, platform::SampleFormat::kFloat32}, kFrames});
    output.playOpening(app);
    state.SetIterationTime(seconds / kBlocksPerRun);
    workSeconds += seconds;
  }
  const double audioSeconds = static_cast<double>(state.iterations()) * kBlocksPerRun * kFrames / 48000.0;
  state.counters["rt"] = audioSeconds / workSeconds;
}
BENCHMARK(BM_AudioThreadBlock)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
