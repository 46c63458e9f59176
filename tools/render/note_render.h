// tindral-render's sound and sequence: the preset or defaults the options name, and the
// render of the notes (through the offline note render) or of a MIDI file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/params.h"
#include "model/tuning.h"
#include "offline/note_render.h"
#include "tools/render/midi_input.h"
#include "tools/render/render_options.h"

namespace Tindral {

class Engine;

// Exit status and one-line message of a run that could not complete.
struct ToolFailure {
  int exitCode = 1;
  std::string message;
};

struct SoundResult {
  std::optional<std::array<double, kParamCount>> normalized;
  ToolFailure failure;  // when normalized is empty
};

// The 69 normalized values of --preset: the defaults when empty, an exact factory name,
// else a preset file read over the defaults. Neither a name nor a file: exit 2; a file
// that exists but cannot be read: exit 1.
SoundResult loadSound(const std::string& preset);

// The plain values the engine is given: the sound's values for all but the performance
// controls, those centred (pitch bend 0, mod wheel down, pedal up), then the --set plain
// values in order.
PlainValues soundPlainValues(const std::array<double, kParamCount>& normalized,
                             const std::vector<ParamSetting>& settings);

struct TuningLoad {
  std::optional<TuningTable> table;
  std::string name;     // the scale file's name without its extension
  ToolFailure failure;  // when table is empty
};

// The tuning of --tuning and --kbm: the standard one without them. A file that cannot be
// read: exit 1; one that is no scale or mapping: exit 2, the message naming the line.
TuningLoad loadTuning(const RenderOptions& options);

// The offline render's settings of the options (rate, block, hold, tail) in a tuning.
NoteRenderSettings noteRenderSettings(const RenderOptions& options,
                                      const TuningTable& tuning = TuningTable{});

struct RenderResult {
  std::vector<float> frames;  // interleaved stereo, trimmed
  std::optional<ToolFailure> failure;
};

// The whole render the options describe, in the given tuning: sound, 4800 discarded frames,
// then the notes (held, released, rung out) or the MIDI file, then trailing silence trimmed.
RenderResult renderSound(const RenderOptions& options, const TuningTable& tuning = TuningTable{});

// The MIDI sequence on an engine that is set up and past its lead-in.
void renderMidi(Engine& engine, const RenderOptions& options, const std::vector<MidiEvent>& events,
                std::vector<float>& output);

}  // namespace Tindral
