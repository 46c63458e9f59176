// Speed of the voices alone at full load (Heat and effects off; the whole pipeline is
// measured in full_load_bench.cpp). `rt_factor` is seconds of audio rendered per second
// of CPU time: benchmark's rate counters divide by CPU time unless a benchmark asks for
// real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"

namespace Tindral {
namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;

// Every voice-side cost on: 16 held notes, both oscillators at 8 copies, FM, sub, noise,
// 24 dB low-pass with drive.
void fullVoiceLoad(Engine& e) {
  using namespace ParamId;
  e.setSampleRate(kRate);
  const std::pair<int32_t, double> params[] = {
      {OscAOn, 1},        {OscAUnison, 8},      {OscAPosition, 0.4},   {OscADetune, 0.4},
      {OscBOn, 1},        {OscBUnison, 8},      {OscBPosition, 0.6},   {Fm, 0.4},
      {SubLevel, 0.4},    {SubShape, 1},        {NoiseLevel, 0.1},     {FilterType, 1},
      {FilterDrive, 0.5}, {FilterCutoff, 3000}, {FilterEnvAmount, 0.3}};
  for (auto [id, value] : params) e.setParam(id, value);
  for (int32_t i = 0; i < kVoiceCount; ++i) e.noteOn(36 + 3 * i, 0.8f, -1);
}

void renderLoop(benchmark::State& state, Engine& e) {
  std::vector<float> left(kBlock), right(kBlock);
  for (int32_t i = 0; i < 40; ++i) e.render(left.data(), right.data(), kBlock);  // past the attacks
  for (auto _ : state) {
    e.render(left.data(), right.data(), kBlock);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    benchmark::ClobberMemory();
  }
  state.counters["rt_factor"] =
      benchmark::Counter(kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EngineVoicesFullLoad(benchmark::State& state) {
  Engine e;
  fullVoiceLoad(e);
  renderLoop(state, e);
}
BENCHMARK(BM_EngineVoicesFullLoad);

}  // namespace
}  // namespace Tindral
