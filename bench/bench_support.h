// Pieces the engine benchmarks share: the rate and block size they run at, the real-time
// factor counter, the timed render loop and the parameters of a full voice load.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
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

// One held note on every voice; with `mpe`, each on an MPE member channel (1..15, the
// sixteenth sharing the first's).
inline void holdAllVoices(Engine& e, bool mpe = false) {
  for (int32_t i = 0; i < kVoiceCount; ++i) e.noteOn(36 + 3 * i, 0.8f, -1, mpe ? 1 + i % 15 : 0);
}

// Every member channel bent, pressed and slid as a player's fingers do (a different value
// per channel, moving with t), with pressure and slide routed to the cutoff and the level.
inline void expressAllChannels(Engine& e, double t) {
  e.setParam(ParamId::PressureToCutoff, 0.3);
  e.setParam(ParamId::SlideToCutoff, 0.2);
  e.setParam(ParamId::PressureToLevel, 0.5);
  for (int32_t channel = 1; channel < 16; ++channel) {
    const double x = std::sin(t + channel);
    e.setChannelBend(channel, 0.01 * x);
    e.setChannelPressure(channel, 0.6 + 0.3 * x);
    e.setChannelSlide(channel, 0.2 * x);
  }
}

// The voices' full load with Heat at full mix, every band driven, and chorus, delay and
// reverb on: the heaviest sound the engine makes.
inline void setUpFullLoad(Engine& e, bool mpe = false) {
  using namespace ParamId;
  e.setSampleRate(kRate);
  setParams(e, kFullVoiceParams);
  const ParamSetting heatAndEffects[] = {{HeatMix, 1.0},       {HeatLowDrive, 8}, {HeatMidDrive, 10},
                                         {HeatHighDrive, 6},   {ChorusMix, 0.4},  {DelayMix, 0.3},
                                         {DelayFeedback, 0.5}, {ReverbMix, 0.4},  {ReverbSize, 0.8}};
  setParams(e, heatAndEffects);
  holdAllVoices(e, mpe);
  if (mpe) expressAllChannels(e, 0.0);
}

// A common comparison patch: a 16-note Cmaj7 chord from C2 to B5 of two saws (Basic
// Shapes at the saw frame, both at the same pitch) with 8 unison copies each, through the
// 24 dB low-pass at 2.6 kHz with resonance 0.3; nothing else on.
inline void setUpPeerChord(Engine& e, bool mpe = false) {
  using namespace ParamId;
  e.setSampleRate(kRate);
  const double saw = 2.0 / 3.0;
  const ParamSetting patch[] = {{OscAOn, 1},         {OscAWavetable, 0},   {OscAPosition, saw},
                                {OscAUnison, 8},     {OscBOn, 1},          {OscBWavetable, 0},
                                {OscBPosition, saw}, {OscBSemitone, 0},    {OscBUnison, 8},
                                {FilterType, 1},     {FilterCutoff, 2600}, {FilterResonance, 0.3},
                                {FilterKeyTrack, 0}, {FilterEnvAmount, 0}, {FilterDrive, 0}};
  setParams(e, patch);
  int32_t channel = 1;
  for (int32_t octave = 0; octave < 4; ++octave) {
    for (int32_t step : {0, 4, 7, 11}) {
      e.noteOn(36 + 12 * octave + step, 0.8f, -1, mpe ? channel : 0);
      channel = channel % 15 + 1;
    }
  }
  if (mpe) expressAllChannels(e, 0.0);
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
