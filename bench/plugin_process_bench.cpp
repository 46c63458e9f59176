// The two plug-in builds doing the same work through their hosts' interfaces: the VST 3
// bundle through the test host's process calls, Tindral.lv2 through lilv's run, both at
// 48 kHz in 256-frame blocks. Idle is what lv2bench measures (the default sound, no note);
// Chord holds the 16-note chord of BM_PeerChord's pitches on the default sound.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "model/factory_presets.h"
#include "tests/host/lv2_host.h"
#include "tests/host/plugin_host.h"

namespace Tindral {
namespace {

using namespace bench;
using test::MidiAt;

// The chord's note-ons, all at the first frame.
std::vector<MidiAt> chord(bool play) {
  std::vector<MidiAt> notes;
  if (!play) return notes;
  for (int32_t octave = 0; octave < 4; ++octave) {
    for (int32_t step : {0, 4, 7, 11})
      notes.push_back({0, 0x90, static_cast<uint8_t>(36 + 12 * octave + step), 100});
  }
  return notes;
}

void vst3Process(benchmark::State& state, bool play) {
  test::PluginModule module;
  if (!module.loaded()) {
    state.SkipWithError(module.error().c_str());
    return;
  }
  test::PluginInstance instance(module.factory());
  instance.setup(kRate, kBlock);
  instance.start();
  std::vector<test::NoteEvent> notes;
  for (const MidiAt& m : chord(play)) notes.push_back({0, m.data1, m.data2 * 0.007874016f, true});
  instance.render(40 * kBlock, kBlock, notes);  // past the attacks, untimed
  std::vector<float> left(kBlock), right(kBlock);
  for (auto _ : state) {
    instance.process(left.data(), right.data(), kBlock);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  setRealTimeFactor(state, kBlock, kRate);
  instance.stop();
}

void lv2Run(benchmark::State& state, bool play) {
  test::Lv2World world;
  auto instance = std::make_unique<test::Lv2Instance>(world, kRate, kBlock);
  if (!instance->valid()) {
    state.SkipWithError("Tindral.lv2 not instantiated");
    return;
  }
  instance->render(40 * kBlock, kBlock, chord(play));
  std::vector<float> left(kBlock), right(kBlock);
  const std::vector<MidiAt> none;
  for (auto _ : state) {
    instance->run(kBlock, none, left.data(), right.data());
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  setRealTimeFactor(state, kBlock, kRate);
}

void BM_Vst3ProcessIdle(benchmark::State& state) {
  vst3Process(state, false);
}
BENCHMARK(BM_Vst3ProcessIdle);

void BM_Lv2RunIdle(benchmark::State& state) {
  lv2Run(state, false);
}
BENCHMARK(BM_Lv2RunIdle);

void BM_Vst3ProcessChord(benchmark::State& state) {
  vst3Process(state, true);
}
BENCHMARK(BM_Vst3ProcessChord);

void BM_Lv2RunChord(benchmark::State& state) {
  lv2Run(state, true);
}
BENCHMARK(BM_Lv2RunChord);

}  // namespace
}  // namespace Tindral
