// The JACK process callback against the ALSA loop: the render thread's CPU time per
// 256-frame block at 48 kHz with the default sound and 8 notes held, once in a JACK
// server's process thread (jackd's dummy driver, started here under a name of its own) and
// once in the device loop over a scripted float device on this thread. The time is all of
// the thread's (JACK's own cycle included); render_us is the part inside the App's render.
#include "app/app.h"
#include "platform/jack_audio_output.h"
#include "tests/platform/jack/jack_test_server.h"
#include "tests/support/scripted_audio_output.h"

#include <benchmark/benchmark.h>
#include <time.h>

namespace {

using namespace Tindral;
constexpr uint32_t kFrames = 256;
constexpr size_t kWarmBlocks = 50;
constexpr size_t kBlocks = 1000;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void holdEightNotes(App& app) {
  for (int32_t id = 0; id < kParamCount; ++id) app.setParameter(id, paramSpec(id).defaultValue);
  for (int32_t i = 0; i < 8; ++i) app.noteOn(48 + 3 * i, 0.8f);
}

// Between an output and the App: the render thread's CPU time over kBlocks blocks, taken
// on that thread after kWarmBlocks blocks.
class CpuTimer : public platform::AudioRenderer {
 public:
  explicit CpuTimer(App& app) : app_(app) {}
  void prepareToRender(int32_t rate, uint32_t frames) override { app_.prepareToRender(rate, frames); }
  void render(float* left, float* right, uint32_t frames) override {
    const size_t n = blocks_.fetch_add(1);
    if (n == kWarmBlocks) start_ = threadSeconds();
    const double before = n >= kWarmBlocks ? threadSeconds() : 0;
    app_.render(left, right, frames);
    if (n >= kWarmBlocks && n < kWarmBlocks + kBlocks) inRender_ += threadSeconds() - before;
    if (n == kWarmBlocks + kBlocks) seconds_.store(threadSeconds() - start_);
  }
  void outputStateChanged(platform::OutputState state, int32_t rate) override {
    app_.outputStateChanged(state, rate);
  }
  double seconds() const { return seconds_.load(); }
  // Of that, inside the App's render (read once seconds() is set).
  double renderSeconds() const { return inRender_; }

 private:
  App& app_;
  std::atomic<size_t> blocks_{0};
  double start_ = 0;
  double inRender_ = 0;
  std::atomic<double> seconds_{-1};
};

void BM_JackProcessBlock(benchmark::State& state) {
  test::JackTestServer server;
  if (!server.start(kFrames)) {
    state.SkipWithError("jackd does not start here");
    return;
  }
  for (auto _ : state) {
    platform::JackOptions options;
    options.connect = false;
    platform::JackAudioOutput output(options);
    App app(output);
    holdEightNotes(app);
    CpuTimer timer(app);
    output.start(timer);
    test::waitFor([&] { return timer.seconds() >= 0; }, 30000);
    output.stop();
    state.SetIterationTime(timer.seconds() / kBlocks);
    state.counters["render_us"] = 1e6 * timer.renderSeconds() / kBlocks;
  }
}
BENCHMARK(BM_JackProcessBlock)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

void BM_AlsaLoopBlock(benchmark::State& state) {
  test::ScriptedAudioOutput output;
  for (auto _ : state) {
    App app(output);
    holdEightNotes(app);
    CpuTimer timer(app);
    output.setWakeHook([&](test::ScriptedAudioStream&) {
      if (timer.seconds() >= 0) output.requestStop();
    });
    output.addDevice({{48000, 2, platform::SampleFormat::kFloat32}, kFrames});
    output.playOpening(timer);
    state.SetIterationTime(timer.seconds() / kBlocks);
    state.counters["render_us"] = 1e6 * timer.renderSeconds() / kBlocks;
  }
}
BENCHMARK(BM_AlsaLoopBlock)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace
