// Offline rendering for tindral-render: the sound to play, the block-wise render into a
// growing frame array, and the note and MIDI sequences built on it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/params.h"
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

// Sets every parameter: the sound's values for all but the performance controls, those
// centred (pitch bend 0, mod wheel down, pedal up), then the --set plain values in order.
void applySound(Engine& engine, const std::array<double, kParamCount>& normalized,
                const std::vector<ParamSetting>& settings);

// Renders in blocks of at most blockSize frames into two scratch arrays and appends the
// frames interleaved (left, right) to the output.
class FrameRenderer {
 public:
  FrameRenderer(Engine& engine, int32_t blockSize, std::vector<float>& output);
  void render(int64_t frames);

 private:
  Engine& engine_;
  std::vector<float> left_;
  std::vector<float> right_;
  std::vector<float>& output_;
};

struct RenderResult {
  std::vector<float> frames;  // interleaved stereo, trimmed
  std::optional<ToolFailure> failure;
};

// The whole render the options describe: sound, 4800 discarded frames, then the notes
// (held, released, rung out) or the MIDI file, then trailing silence trimmed.
RenderResult renderSound(const RenderOptions& options);

// The two sequences on an engine that is set up and past its lead-in.
void renderNotes(Engine& engine, const RenderOptions& options, std::vector<float>& output);
void renderMidi(Engine& engine, const RenderOptions& options, const std::vector<MidiEvent>& events,
                std::vector<float>& output);

}  // namespace Tindral
