// SAVE NOTE's offline render, which the window waits for: the whole render of one note
// (lead-in, 2 s held, the ring-out up to 8 s, the trim) for a factory sound.
#include <benchmark/benchmark.h>

#include <string_view>

#include "app/save_note.h"
#include "engine/engine.h"
#include "model/factory_presets.h"
#include "offline/note_render.h"

namespace Tindral {
namespace {

PlainValues presetPlain(std::string_view name) {
  for (const FactoryPreset& preset : factoryPresets()) {
    if (name != preset.name) continue;
    const auto normalized = factoryPresetValues(preset);
    PlainValues plain{};
    for (const ParamSpec& spec : kParamSpecs) plain[spec.id] = toPlain(spec, normalized[spec.id]);
    return plain;
  }
  return defaultPlainValues();
}

// Frames the render goes through before the trim (lead-in included): the same pieces run
// once more, untimed, keeping what the trim would cut.
double renderedSeconds(const PlainValues& plain, int32_t note) {
  NoteRenderSettings settings;
  Engine engine;
  prepareOfflineEngine(engine, plain, settings);
  std::vector<float> output;
  FrameRenderer renderer(engine, settings.blockSize, output);
  engine.noteOn(note, kSavedNoteVelocity, -1);
  renderer.render(96000);
  engine.noteOff(note, -1);
  renderTail(engine, renderer, settings);
  return (4800.0 + static_cast<double>(output.size() / 2)) / kSavedNoteRate;
}

// Reported: the wait per note (the time per iteration), the seconds of audio rendered and
// saved, and the real-time factor of the render.
void saveNoteRender(benchmark::State& state, const PlainValues& plain, int32_t note) {
  size_t frames = 0;
  for (auto _ : state) {
    const std::vector<float> output = renderSavedNote(plain, note);
    frames = output.size() / 2;
    benchmark::DoNotOptimize(output.data());
  }
  const double rendered = renderedSeconds(plain, note);
  state.counters["rendered_s"] = rendered;
  state.counters["saved_s"] = static_cast<double>(frames) / kSavedNoteRate;
  state.counters["x_realtime"] = benchmark::Counter(rendered, benchmark::Counter::kIsIterationInvariantRate);
}

// The heaviest factory sound to render (a pad of 5 unison copies with Heat, chorus and a
// long reverb), at C2. Its reverb keeps the engine from going idle, so this is also the
// longest render there is: the whole 8 s ring-out, 10.1 s of audio.
void BM_SaveNote(benchmark::State& state) {
  saveNoteRender(state, presetPlain("Glass Heat Pad"), 48);
}
BENCHMARK(BM_SaveNote)->Unit(benchmark::kMillisecond);

// Every factory sound once, to see which is the heaviest.
void BM_SaveNote_All(benchmark::State& state) {
  const FactoryPreset& preset = factoryPresets().at(static_cast<size_t>(state.range(0)));
  state.SetLabel(preset.name);
  saveNoteRender(state, presetPlain(preset.name), 48);
}
BENCHMARK(BM_SaveNote_All)->DenseRange(0, 26)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace Tindral
