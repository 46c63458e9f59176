// tindral-render's sound and sequences over the offline note render.
#include "tools/render/note_render.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/engine.h"
#include "engine/flush_denormals.h"
#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "model/scala_files.h"
#include "offline/silence_trim.h"
#include "platform/small_file.h"
#include "tools/render/message_text.h"

namespace Tindral {

namespace {

// Values no preset line has set yet: NaN, which no usable line holds (a line's value must be
// 0..1), so reading over them shows which ids the text set.
std::array<double, kParamCount> unsetValues() {
  std::array<double, kParamCount> values;
  values.fill(std::numeric_limits<double>::quiet_NaN());
  return values;
}

// Gives every id the text did not set its default; false when the text set none at all.
bool fillUnsetWithDefaults(std::array<double, kParamCount>& values) {
  const std::array<double, kParamCount> defaults = defaultNormalizedValues();
  bool anySet = false;
  for (size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(values[i])) {
      values[i] = defaults[i];
    } else {
      anySet = true;
    }
  }
  return anySet;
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
    result.failure = {2, "--preset " + quotedIfNeeded(preset) +
                             ": no factory preset or preset file of that name (see --list-presets)"};
    return result;
  }
  const platform::SmallFileResult read = platform::readSmallFile(path);
  if (!read) {
    result.failure = {1, "cannot read preset file " + quotedIfNeeded(preset) + ": " + read.reason};
    return result;
  }
  std::array<double, kParamCount> values = unsetValues();
  readPresetText(std::string_view(read.bytes), values);
  // A file that sets nothing is no preset (a WAV file, a text of something else): rendering
  // the default sound from it would hide the mistake.
  if (!fillUnsetWithDefaults(values)) {
    result.failure = {2, "--preset " + quotedIfNeeded(preset) +
                             ": not a preset file (no parameter line in it; see --list-presets for "
                             "the factory names)"};
    return result;
  }
  result.normalized = values;
  return result;
}

PlainValues soundPlainValues(const std::array<double, kParamCount>& normalized,
                             const std::vector<ParamSetting>& settings) {
  PlainValues plain{};
  for (const ParamSpec& spec : kParamSpecs) {
    plain[static_cast<size_t>(spec.id)] = spec.performance ? 0.0 : toPlain(spec, normalized[spec.id]);
  }
  for (const ParamSetting& setting : settings) plain[static_cast<size_t>(setting.id)] = setting.plain;
  return plain;
}

TuningLoad loadTuning(const RenderOptions& options) {
  TuningLoad result;
  if (options.tuningPath.empty()) {
    result.table = TuningTable{};
    result.name = kStandardTuningName;
    return result;
  }
  TuningSource source;
  struct File {
    const char* option;
    const std::string& path;
    std::string& text;
  };
  const File files[] = {{"--tuning", options.tuningPath, source.scaleText},
                        {"--kbm", options.mapPath, source.mapText}};
  for (const File& file : files) {
    if (file.path.empty()) continue;
    // A tuning file is small and the user's own: read by the small-file rules, at most
    // the size the scale readers accept.
    platform::SmallFileResult read = platform::readSmallFile(file.path, kMaxTuningFileBytes);
    if (!read) {
      result.failure = {1, std::string("cannot read ") + file.option + " file " + quotedIfNeeded(file.path) +
                               ": " + read.reason};
      return result;
    }
    file.text = std::move(read.bytes);
  }
  source.name = std::filesystem::path(options.tuningPath).stem().string();
  TuningTable table;
  std::string error;
  if (!buildTuning(source, table, error)) {
    // The reason starts with the part it concerns; the message names that file instead.
    const bool scale = error.rfind("scale: ", 0) == 0;
    const std::string reason = error.substr(error.find(": ") + 2);
    result.failure = {2, std::string(scale ? "--tuning " : "--kbm ") +
                             quotedIfNeeded(scale ? options.tuningPath : options.mapPath) + ": " + reason};
    return result;
  }
  result.table = table;
  result.name = source.name;
  return result;
}

NoteRenderSettings noteRenderSettings(const RenderOptions& options, const TuningTable& tuning) {
  NoteRenderSettings settings;
  settings.tuning = tuning;
  settings.sampleRate = options.sampleRate;
  settings.blockSize = options.blockSize;
  settings.holdSeconds = options.holdSeconds;
  settings.tailSeconds = options.tailSeconds;
  return settings;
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
  renderTail(engine, renderer, noteRenderSettings(options));
}

RenderResult renderSound(const RenderOptions& options, const TuningTable& tuning) {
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

  const PlainValues plain = soundPlainValues(*sound.normalized, options.settings);
  const NoteRenderSettings settings = noteRenderSettings(options, tuning);
  if (options.midiPath.empty()) {
    result.frames = renderNotes(plain, options.notes, settings);
    return result;
  }
  // Rendered with the floating-point mode of a host's audio thread.
  const ScopedFlushDenormals flushDenormals;
  Engine engine;
  prepareOfflineEngine(engine, plain, settings);
  renderMidi(engine, options, events, result.frames);
  trimSilence(result.frames, options.sampleRate, false);
  return result;
}

}  // namespace Tindral
