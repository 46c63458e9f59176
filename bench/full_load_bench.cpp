// Real-time factors of the whole engine (full load, idle, every factory preset as a chord)
// and of the Heat stage and the effects chain on their own.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "bench/bench_support.h"
#include "engine/effects.h"
#include "engine/engine.h"
#include "engine/heat.h"
#include "model/factory_presets.h"
#include "model/params.h"

namespace Tindral {
namespace {

using namespace bench;
using Params = PlainValues;

// A loud two-tone test signal, so every band of Heat is driven.
void fillSignal(std::vector<float>& l, std::vector<float>& r) {
  for (size_t n = 0; n < l.size(); ++n) {
    const double t = double(n) / kRate;
    l[n] = static_cast<float>(0.6 * std::sin(6.283185307179586 * 110.0 * t) +
                              0.3 * std::sin(6.283185307179586 * 2700.0 * t));
    r[n] = static_cast<float>(0.6 * std::sin(6.283185307179586 * 165.0 * t) +
                              0.3 * std::sin(6.283185307179586 * 5100.0 * t));
  }
}

// Heat at full mix, all bands driven; arg 0 picks the curve of all three bands.
void BM_HeatAllBands(benchmark::State& state) {
  Params p = defaultPlainValues();
  p[ParamId::HeatMix] = 1.0;
  for (int32_t b = 0; b < 3; ++b) {
    p[ParamId::HeatLowCurve + 3 * b] = static_cast<double>(state.range(0));
    p[ParamId::HeatLowDrive + 3 * b] = 8.0;
  }
  std::vector<float> srcL(kBlock), srcR(kBlock), l(kBlock), r(kBlock);
  fillSignal(srcL, srcR);
  Heat heat;
  for (auto _ : state) {
    l = srcL;
    r = srcR;
    heat.process(l.data(), r.data(), kBlock, HeatSettings::fromParams(p), kRate);
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  }
  setRealTimeFactor(state, kBlock, kRate);
}
BENCHMARK(BM_HeatAllBands)->DenseRange(0, 3);

// arg 0: bit 0 chorus, bit 1 delay, bit 2 reverb.
void BM_Effects(benchmark::State& state) {
  const int64_t which = state.range(0);
  Params p = defaultPlainValues();
  p[ParamId::ChorusMix] = (which & 1) ? 0.4 : 0.0;
  p[ParamId::DelayMix] = (which & 2) ? 0.3 : 0.0;
  p[ParamId::ReverbMix] = (which & 4) ? 0.4 : 0.0;
  std::vector<float> srcL(kBlock), srcR(kBlock), l(kBlock), r(kBlock);
  fillSignal(srcL, srcR);
  Effects fx;
  fx.prepare(kRate);
  for (auto _ : state) {
    l = srcL;
    r = srcR;
    fx.process(l.data(), r.data(), kBlock, EffectsSettings::fromParams(p));
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  }
  setRealTimeFactor(state, kBlock, kRate);
}
BENCHMARK(BM_Effects)->Arg(1)->Arg(2)->Arg(4)->Arg(7);

// Everything at once: 16 held voices, both oscillators at 8 unison copies, FM, sub and
// noise, 24 dB low-pass with drive; Heat at full mix with every band driven; chorus,
// delay and reverb.
void BM_EngineFullLoad(benchmark::State& state) {
  Engine e;
  setUpFullLoad(e);
  renderLoop(state, e);
}
BENCHMARK(BM_EngineFullLoad);

// The comparison chord: 16 notes of two 8-copy saws through the 24 dB low-pass.
void BM_PeerChord(benchmark::State& state) {
  Engine e;
  setUpPeerChord(e);
  renderLoop(state, e);
}
BENCHMARK(BM_PeerChord);

// The full load and the chord with every voice on an MPE member channel, bent and pressed:
// arg 0 holds the values still once they have glided there, arg 1 moves every channel's
// values each block (a player's vibrato and pressure).
void renderExpressiveLoop(benchmark::State& state, Engine& e) {
  std::vector<float> left(kBlock), right(kBlock);
  for (int32_t i = 0; i < 40; ++i) e.render(left.data(), right.data(), kBlock);
  const bool moving = state.range(0) != 0;
  double t = 0.0;
  for (auto _ : state) {
    if (moving) expressAllChannels(e, t += 0.05);
    e.render(left.data(), right.data(), kBlock);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
    benchmark::ClobberMemory();
  }
  setRealTimeFactor(state, kBlock, kRate);
}

void BM_EngineFullLoadMpe(benchmark::State& state) {
  Engine e;
  setUpFullLoad(e, true);
  renderExpressiveLoop(state, e);
}
BENCHMARK(BM_EngineFullLoadMpe)->Arg(0)->Arg(1);

void BM_PeerChordMpe(benchmark::State& state) {
  Engine e;
  setUpPeerChord(e, true);
  renderExpressiveLoop(state, e);
}
BENCHMARK(BM_PeerChordMpe)->Arg(0)->Arg(1);

// No voice, effects and Heat off (the defaults).
void BM_EngineIdle(benchmark::State& state) {
  Engine e;
  e.setSampleRate(kRate);
  renderLoop(state, e);
}
BENCHMARK(BM_EngineIdle);

// Each factory preset (arg 0 is its position) holding a four-note chord.
void BM_FactoryPresetChord(benchmark::State& state) {
  const FactoryPreset& preset = factoryPresets()[static_cast<size_t>(state.range(0))];
  state.SetLabel(preset.name);
  Engine e;
  e.setSampleRate(kRate);
  const std::array<double, kParamCount> normalized = factoryPresetValues(preset);
  for (int32_t id = 0; id < kParamCount; ++id) {
    if (!kParamSpecs[id].performance) e.setParam(id, toPlain(kParamSpecs[id], normalized[id]));
  }
  for (int32_t note : {48, 55, 60, 64}) e.noteOn(note, 0.8f, -1);
  renderLoop(state, e);
}
BENCHMARK(BM_FactoryPresetChord)->DenseRange(0, 26);

}  // namespace
}  // namespace Tindral
