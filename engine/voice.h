// One voice of the pool (the record the engine keeps per note) and the chunk renderer
// that adds every active voice into a chunk of at most 16 frames.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "engine/envelope.h"
#include "engine/rng.h"
#include "engine/svf.h"
#include "engine/unison.h"
#include "engine/voice_expression.h"
#include "engine/voice_settings.h"

namespace Tindral {

// One oscillator of one voice for one chunk: where each copy reads and how fast it moves.
struct OscillatorRun {
  const float* rowA[UnisonTable::kMaxCopies];  // frame fa of the copy's band level
  const float* rowB[UnisonTable::kMaxCopies];  // frame fb
  double increment[UnisonTable::kMaxCopies];
  float framePart = 0.0f;  // interpolation weight of frame fb
};

// Everything an OscillatorRun is made from: an equal key makes the very same run, so a
// held note at a steady pitch reuses the last chunk's (NaN never equals, so never reuses).
struct OscillatorRunKey {
  double frequency = -1.0;
  float position = -1.0f;
  int32_t table = -1;
  int32_t copies = 0;
  double detune = -1.0;
  double sampleRate = 0.0;
  int32_t bandBias = 0;

  bool operator==(const OscillatorRunKey&) const = default;
};

// The last argument and result of one costly pure function of a voice's control values
// (an exponential, a tangent): the same argument, bit for bit, gives back the same result
// without the call.
struct Recall {
  uint64_t argument = 0;
  double result = 0.0;
  bool valid = false;

  template <typename Function>
  double operator()(double x, Function&& function) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    if (!valid || bits != argument) {
      argument = bits;
      result = function(x);
      valid = true;
    }
    return result;
  }
};

struct Voice {
  static constexpr int32_t kCopies = 8;
  // Indices into `filter`: each channel has a first section and a second one that only
  // the 24 dB low-pass ticks.
  enum FilterSection : int32_t { kLeft1 = 0, kLeft2 = 1, kRight1 = 2, kRight2 = 3 };

  bool active = false;
  bool gate = false;       // the key is held
  bool sustained = false;  // the key was released while the pedal was down
  int32_t note = 60;
  int32_t noteId = -1;
  int32_t channel = 0;  // MIDI channel 0..15 the note came on
  float velocity = 1.0f;
  uint32_t orderStamp = 0;     // note counter at note-on, for oldest-note stealing
  double currentPitch = 60.0;  // glided pitch, semitones on the note-number scale
  double targetPitch = 60.0;
  double keyPitch = 60.0;  // the key's pitch in the tuning (the note number in the standard one)
  std::array<double, kCopies> phasesA{};
  std::array<double, kCopies> phasesB{};
  double subPhase = 0.0;
  Envelope amp;
  Envelope mod;
  double lfoPhase = 0.0;
  float lfoHeld = 0.0f;  // value of the Random LFO shape
  std::array<Svf, 4> filter{};
  VoiceExpression expression;  // the note's own bend, pressure, slide and note expression

  // The oscillators' last runs, kept for the next chunk (not part of the note's state).
  OscillatorRun runA{};
  OscillatorRun runB{};
  OscillatorRunKey keyA{};
  OscillatorRunKey keyB{};
  Recall pitchA, pitchB, sub, cutoff, tangent;
};

namespace voiceKernels {
enum class KernelSet;  // voice_kernels_avx2.h
}

inline constexpr int32_t kVoiceCount = 16;
inline constexpr int32_t kChunkFrames = 16;

using VoicePool = std::array<Voice, kVoiceCount>;

// Zeroes left[0..frames) and right[0..frames), then adds every active voice, in pool
// order, each completely before the next (this fixes the order of the random draws).
// frames is 1..16; the settings are those of the block (VoiceSettings). Voices whose amp envelope
// has ended are freed at the end of the chunk. Allocates nothing. Runs the fastest
// kernels the processor has; the second form runs the given ones (all give the same bits).
// anyExpressive false promises that every active voice's expression is neutral, which spares
// each voice the question (the caller knows it once per block; anyVoiceExpressive).
void renderVoiceChunk(VoicePool& voices, Rng& rng, const VoiceSettings& settings, float* left, float* right,
                      int32_t frames, bool anyExpressive = true);
void renderVoiceChunk(VoicePool& voices, Rng& rng, const VoiceSettings& settings, float* left, float* right,
                      int32_t frames, voiceKernels::KernelSet kernels, bool anyExpressive = true);

// Whether some active voice has expression of its own.
inline bool anyVoiceExpressive(const VoicePool& voices) {
  bool any = false;
  for (const Voice& v : voices) any |= v.active && !v.expression.neutral;
  return any;
}

}  // namespace Tindral
