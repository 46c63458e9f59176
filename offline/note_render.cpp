// The offline render sequence: lead-in, notes held and released, the ring-out, the trim.
#include "offline/note_render.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/flush_denormals.h"
#include "offline/silence_trim.h"

namespace Tindral {

namespace {

// Thrown away after the parameters are set, so the master gain has settled on the volume.
constexpr int64_t kLeadInFrames = 4800;
// Also how often renderTail asks whether the engine is idle: every 9600 frames at 48000 Hz.
constexpr double kReleaseStepSeconds = 0.2;

// Rounds to the nearest frame, so 0.05 s at 44100 Hz is 2205 frames.
int64_t secondsToFrames(double seconds, int32_t sampleRate) {
  return static_cast<int64_t>(std::llround(seconds * sampleRate));
}

}  // namespace

void prepareOfflineEngine(Engine& engine, const PlainValues& plain, const NoteRenderSettings& settings) {
  engine.setSampleRate(settings.sampleRate);
  engine.setTuning(settings.tuning);
  for (int32_t id = 0; id < kParamCount; ++id) engine.setParam(id, plain[static_cast<size_t>(id)]);
  // The lead-in goes to a buffer of its own, so none of it reaches a caller's output. Two floats
  // per frame are reserved, 9600 in all.
  std::vector<float> discarded;
  discarded.reserve(2 * kLeadInFrames);
  FrameRenderer leadIn(engine, settings.blockSize, discarded);
  leadIn.render(kLeadInFrames);
}

// Both the engine and the output are held by reference and must outlive the renderer. A block size
// below 1 becomes 1, because an empty block would keep render() looping without progress.
FrameRenderer::FrameRenderer(Engine& engine, int32_t blockSize, std::vector<float>& output)
    : engine_(engine),
      left_(static_cast<size_t>(std::max(1, blockSize))),
      right_(static_cast<size_t>(std::max(1, blockSize))),
      output_(output) {}

void FrameRenderer::render(int64_t frames) {
  const auto block = static_cast<int64_t>(left_.size());
  while (frames > 0) {
    // With blocks of 512, a request for 1200 frames runs as 512, 512 and 176.
    const auto count = static_cast<int32_t>(std::min(block, frames));
    engine_.render(left_.data(), right_.data(), count);
    for (int32_t i = 0; i < count; ++i) {
      output_.push_back(left_[i]);
      output_.push_back(right_[i]);
    }
    frames -= count;
  }
}

// The gain falls by 1/frames per frame: over 4 frames it is 0.75, 0.5, 0.25, 0. A sound shorter
// than the fade is faded over its whole length.
void fadeOutEnd(std::vector<float>& interleaved, int64_t frames) {
  const auto count = static_cast<int64_t>(interleaved.size() / 2);
  frames = std::min(frames, count);
  if (frames <= 0) return;
  float* start = interleaved.data() + (count - frames) * 2;
  for (int64_t i = 0; i < frames; ++i) {
    const float gain = static_cast<float>(frames - 1 - i) / static_cast<float>(frames);
    start[i * 2] *= gain;
    start[i * 2 + 1] *= gain;
  }
}

bool renderTail(Engine& engine, FrameRenderer& renderer, const NoteRenderSettings& settings) {
  const int64_t limit = secondsToFrames(settings.tailSeconds, settings.sampleRate);
  // At least one frame per step, or a rate so low that 0.2 s rounds to 0 frames would never end
  // the loop below.
  const int64_t step = std::max<int64_t>(1, secondsToFrames(kReleaseStepSeconds, settings.sampleRate));
  int64_t rendered = 0;
  while (rendered < limit && !engine.isIdle()) {
    const int64_t frames = std::min(step, limit - rendered);
    renderer.render(frames);
    rendered += frames;
  }
  // Asked again after the loop, since the engine may fall idle on the very step that reaches the
  // limit; that ending is complete and needs no fade.
  if (engine.isIdle()) return false;
  fadeOutEnd(renderer.output(), secondsToFrames(kTailCutFadeSeconds, settings.sampleRate));
  return true;
}

std::vector<float> renderNotes(const PlainValues& plain, std::span<const NoteRequest> notes,
                               const NoteRenderSettings& settings) {
  const ScopedFlushDenormals flushDenormals;
  Engine engine;
  prepareOfflineEngine(engine, plain, settings);
  std::vector<float> output;
  FrameRenderer renderer(engine, settings.blockSize, output);
  // Nothing is rendered between these calls, so the notes of a chord share one starting frame.
  for (const NoteRequest& note : notes) engine.noteOn(note.note, note.velocity, -1);
  renderer.render(secondsToFrames(settings.holdSeconds, settings.sampleRate));
  for (const NoteRequest& note : notes) engine.noteOff(note.note, -1);
  renderTail(engine, renderer, settings);
  // Runs after any fade, so the faded end is trimmed too.
  trimSilence(output, settings.sampleRate, false);
  return output;
}

}  // namespace Tindral
