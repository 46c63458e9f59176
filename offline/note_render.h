// The offline render: a private engine that plays a sound at a chosen rate, with nothing of
// a live engine or device involved. The standalone program's SAVE NOTE and tindral-render's
// note mode run renderNotes; the renderer's MIDI mode builds on the same pieces.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/params.h"
#include "model/tuning.h"

namespace Tindral {

class Engine;

struct NoteRequest {
  int32_t note = 60;
  float velocity = 0.85f;
};

struct NoteRenderSettings {
  int32_t sampleRate = 48000;
  int32_t blockSize = 512;   // frames per engine call
  double holdSeconds = 2.0;  // from the note-on to the note-off
  double tailSeconds = 8.0;  // longest ring-out after the note-off, in 200 ms steps
  TuningTable tuning;        // the standard tuning unless set
};

// Sets the rate, the tuning and every parameter (ids 0..68 in order, performance controls
// included: the caller decides those), then renders and discards the 4800-frame lead-in so that the
// master gain has settled on the volume.
void prepareOfflineEngine(Engine& engine, const PlainValues& plain, const NoteRenderSettings& settings);

// Renders in blocks of at most blockSize frames into two scratch arrays and appends the
// frames interleaved (left, right) to the output; nothing else is allocated per block
// beyond the output's growth.
class FrameRenderer {
 public:
  FrameRenderer(Engine& engine, int32_t blockSize, std::vector<float>& output);
  void render(int64_t frames);
  std::vector<float>& output() { return output_; }

 private:
  Engine& engine_;
  std::vector<float> left_;
  std::vector<float> right_;
  std::vector<float>& output_;
};

// A ring-out cut at the tail limit fades to zero over its last 50 ms, so a long release or
// reverb ends without a click.
inline constexpr double kTailCutFadeSeconds = 0.05;

// Release steps of 200 ms until the engine's idle detector reports silence, or the tail
// limit is reached (the last step shortened to end exactly there; the end then fades out).
// True when the limit cut the sound.
bool renderTail(Engine& engine, FrameRenderer& renderer, const NoteRenderSettings& settings);

// Fades the last `frames` frames of interleaved stereo linearly to zero (the last frame
// is 0).
void fadeOutEnd(std::vector<float>& interleaved, int64_t frames);

// The whole offline note render: a new engine prepared with the plain values, the notes
// started together, held, released and rung out, then the trailing silence trimmed (the
// start is kept). Returns interleaved stereo frames at settings.sampleRate, rendered with
// the floating-point mode of a host's audio thread.
std::vector<float> renderNotes(const PlainValues& plain, std::span<const NoteRequest> notes,
                               const NoteRenderSettings& settings);

}  // namespace Tindral
