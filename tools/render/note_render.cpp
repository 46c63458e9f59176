// The offline render sequence of tindral-render (the same one the standalone program's
// SAVE NOTE uses, with the tool's options in place of its constants).
#include "tools/render/note_render.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/wav_file.h"
#include "engine/engine.h"
#include "engine/flush_denormals.h"
#include "model/factory_presets.h"
#include "model/preset_format.h"

namespace Tindral {

namespace {

// Thrown away after the parameters are set, so the master gain has settled on the volume.
constexpr int64_t kLeadInFrames = 4800;

int64_t secondsToFrames(double seconds, int32_t sampleRate) {
  return static_cast<int64_t>(std::llround(seconds * sampleRate));
}

// Release steps of 200 ms until the engine's idle detector reports silence, or the tail
// limit is reached (the last step shortened to end exactly there).
void renderTail(Engine& engine, FrameRenderer& renderer, const RenderOptions& options) {
  const int64_t limit = secondsToFrames(options.tailSeconds, options.sampleRate);
  const int64_t step = std::max<int64_t>(1, secondsToFrames(0.2, options.sampleRate));
  int64_t rendered = 0;
  while (rendered < limit && !engine.isIdle()) {
    const int64_t frames = std::min(step, limit - rendered);
    renderer.render(frames);
    rendered += frames;
  }
}

}  // namespace

SoundResult loadSound(const std::string& preset) {
  SoundResult result;
  if (preset.empty()) {
    result.normalized = defaultNormalizedValues();
    return result;
  }
  for (const FactoryPreset& factory : factoryPresets()) {
    if (preset == factory.name) {
      result.normalized = factoryPresetValues(factory);
      return result;
    }
  }
  std::error_code error;
  const std::filesystem::path path(preset);
  if (!std::filesystem::exists(path, error)) {
    result.failure = {
        2, "--preset " + preset + ": no factory preset or preset file of that name (see --list-presets)"};
    return result;
  }
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, error)) in.open(path);
  if (!in.is_open()) {
    result.failure = {1, "cannot read preset file " + preset};
    return result;
  }
  std::array<double, kParamCount> values = defaultNormalizedValues();
  readPresetText(in, values);
  if (in.bad()) {
    result.failure = {1, "cannot read preset file " + preset};
    return result;
  }
  result.normalized = values;
  return result;
}

void applySound(Engine& engine, const std::array<double, kParamCount>& normalized,
                const std::vector<ParamSetting>& settings) {
  for (const ParamSpec& spec : kParamSpecs) {
    if (!spec.performance) engine.setParam(spec.id, toPlain(spec, normalized[spec.id]));
  }
  engine.setParam(ParamId::PitchBend, 0.0);
  engine.setParam(ParamId::ModWheel, 0.0);
  engine.setParam(ParamId::SustainPedal, 0.0);
  for (const ParamSetting& setting : settings) engine.setParam(setting.id, setting.plain);
}

FrameRenderer::FrameRenderer(Engine& engine, int32_t blockSize, std::vector<float>& output)
    : engine_(engine),
      left_(static_cast<size_t>(std::max(1, blockSize))),
      right_(static_cast<size_t>(std::max(1, blockSize))),
      output_(output) {}

void FrameRenderer::render(int64_t frames) {
  const auto block = static_cast<int64_t>(left_.size());
  while (frames > 0) {
    const auto count = static_cast<int32_t>(std::min(block, frames));
    engine_.render(left_.data(), right_.data(), count);
    for (int32_t i = 0; i < count; ++i) {
      output_.push_back(left_[i]);
      output_.push_back(right_[i]);
    }
    frames -= count;
  }
}

void renderNotes(Engine& engine, const RenderOptions& options, std::vector<float>& output) {
  FrameRenderer renderer(engine, options.blockSize, output);
  for (const NoteRequest& note : options.notes) engine.noteOn(note.note, note.velocity, -1);
  renderer.render(secondsToFrames(options.holdSeconds, options.sampleRate));
  for (const NoteRequest& note : options.notes) engine.noteOff(note.note, -1);
  renderTail(engine, renderer, options);
}

void renderMidi(Engine& engine, const RenderOptions& options, const std::vector<MidiEvent>& events,
                std::vector<float>& output) {
  FrameRenderer renderer(engine, options.blockSize, output);
  int64_t position = 0;
  // Each message lands on its own frame, as a host-driven processor splits its blocks.
  for (const MidiEvent& event : events) {
    if (event.frame > position) {
      renderer.render(event.frame - position);
      position = event.frame;
    }
    applyMidiEvent(engine, event);
  }
  renderTail(engine, renderer, options);
}

RenderResult renderSound(const RenderOptions& options) {
  RenderResult result;
  SoundResult sound = loadSound(options.preset);
  if (!sound.normalized) {
    result.failure = sound.failure;
    return result;
  }
  std::vector<MidiEvent> events;
  if (!options.midiPath.empty()) {
    MidiReadResult midi = readMidiFile(options.midiPath, options.sampleRate);
    if (!midi.events) {
      result.failure = ToolFailure{1, midi.error};
      return result;
    }
    events = std::move(*midi.events);
  }

  // Rendered with the floating-point mode of a host's audio thread.
  const ScopedFlushDenormals flushDenormals;
  Engine engine;
  engine.setSampleRate(options.sampleRate);
  applySound(engine, *sound.normalized, options.settings);
  {
    FrameRenderer leadIn(engine, options.blockSize, result.frames);
    leadIn.render(kLeadInFrames);
    result.frames.clear();
  }
  if (options.midiPath.empty()) {
    renderNotes(engine, options, result.frames);
  } else {
    renderMidi(engine, options, events, result.frames);
  }
  trimSilence(result.frames, options.sampleRate, false);
  return result;
}

}  // namespace Tindral
