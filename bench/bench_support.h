// Pieces the engine benchmarks share: the rate and block size they run at, the real-time
// factor counter, the timed render loop and the parameters of a full voice load.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace Tindral::bench {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;

using ParamSetting = std::pair<int32_t, double>;

// Every voice-side cost on: both oscillators at 8 copies, FM, sub, noise, 24 dB low-pass
// with drive (plain values).
inline constexpr ParamSetting kFullVoiceParams[] = {
    {ParamId::OscAOn, 1},           {ParamId::OscAUnison, 8},
    {ParamId::OscAPosition, 0.4},   {ParamId::OscADetune, 0.4},
    {ParamId::OscBOn, 1},           {ParamId::OscBUnison, 8},
    {ParamId::OscBPosition, 0.6},   {ParamId::Fm, 0.4},
    {ParamId::SubLevel, 0.4},       {ParamId::SubShape, 1},
    {ParamId::NoiseLevel, 0.1},     {ParamId::FilterType, 1},
    {ParamId::FilterDrive, 0.5},    {ParamId::FilterCutoff, 3000},
    {ParamId::FilterEnvAmount, 0.3}};

inline void setParams(Engine& e, std::span<const ParamSetting> settings) {
  for (auto [id, value] : settings) e.setParam(id, value);
}

// One held note on every voice.
inline void holdAllVoices(Engine& e) {
  for (int32_t i = 0; i < kVoiceCount; ++i) e.noteOn(36 + 3 * i, 0.8f, -1);
}

// Seconds of audio per iteration. Benchmark's rate counters divide by CPU time, so the
// counter reads as seconds of audio rendered per second of CPU time: the real-time factor.
inline void setRealTimeFactor(benchmark::State& state, int32_t frames, double sampleRate) {
  state.counters["rt_factor"] =
      benchmark::Counter(frames / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

// Renders blocks of kBlock frames; the first 40 blocks (past the attacks) are not timed.
inline void renderLoop(benchmark::State& state, Engine& e) {
  std::vector<float> left(kBlock), right(kBlock);
  for (int32_t i = 0; i < 40; ++i) e.render(left.data(), right.data(), kBlock);
  for (auto _ : state) {
    e.render(left.data(), right.data(), kBlock);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    benchmark::ClobberMemory();
  }
  setRealTimeFactor(state, kBlock, kRate);
}

}  // namespace Tindral::bench
