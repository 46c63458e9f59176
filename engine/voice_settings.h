// What the voices read from the parameters, in named and already safe form: taken once per
// engine block (the parameters cannot change inside one) and shared by every chunk and
// voice of it. Only the glide factor and the LFO step depend on the chunk's length.
#pragma once

#include <cstdint>

#include "engine/band_level.h"
#include "engine/envelope.h"
#include "engine/stage_params.h"
#include "engine/unison.h"
#include "model/params.h"

namespace Tindral {

// Glide times (seconds) at or below this are off.
inline constexpr double kGlideOff = 0.002;
// Time constant of a voice's own expression values: long enough to smooth a controller's
// 7- or 14-bit steps, short enough to follow a finger's vibrato.
inline constexpr double kExpressionGlideSeconds = 0.004;

struct OscillatorSettings {
  bool on = false;
  int32_t table = 0;  // 0..7
  float level = 0.0f;
  float position = 0.0f;
  double pitchOffset = 0.0;  // semitones
  double detune = 0.0;       // the unison ratios' source, with the copy count
  UnisonTable unison;        // filled in only when the oscillator will run
};

struct VoiceSettings {
  // From the engine's plain values at the given sample rate.
  VoiceSettings(const PlainValues& p, double sampleRate);

  // Per-chunk approach factor of the glide (0 jumps to the target) and the LFO's advance in
  // cycles, for a chunk of `frames` frames: the full chunk's values are kept ready.
  double glideFor(int32_t frames) const {
    return frames == kFullChunk ? fullChunkGlide_ : computeGlide(frames);
  }
  double lfoStepFor(int32_t frames) const {
    return frames == kFullChunk ? fullChunkLfoStep_ : computeLfoStep(frames);
  }
  // The same for the voices' own expression values (voice_expression.h).
  double expressionGlideFor(int32_t frames) const {
    return frames == kFullChunk ? fullChunkExpressionGlide_ : computeExpressionGlide(frames);
  }

  double sampleRate;
  BandLevelChooser bandLevel;
  EnvelopeCoefficients ampEnv;
  EnvelopeCoefficients modEnv;
  OscillatorSettings a;
  OscillatorSettings b;
  float damping = 2.0f;
  FilterMode filterType = FilterMode::LowPass12;
  bool driveOn = false;
  float preGain = 1.0f;
  float postGain = 1.0f;
  float subLevel = 0.0f;
  bool subOn = false;
  bool subSquare = false;
  float noiseLevel = 0.0f;
  bool noiseOn = false;
  double bend = 0.0;
  LfoWaveform lfoShape = LfoWaveform::Sine;
  float velocitySensitivity = 0.0f;
  double fmDepth = 0.0;  // cycles of phase
  bool fmActive = false;
  bool bRuns = false;  // B sounds or modulates A
  int32_t fmBandBias = 0;
  // Read per voice.
  double lfoToPosition = 0.0;
  double modEnvToPosition = 0.0;
  double lfoToPitch = 0.0;
  double modWheel = 0.0;
  double cutoff = 0.0;
  double keyTrack = 0.0;
  double lfoToCutoff = 0.0;
  double envToCutoff = 0.0;
  bool lfoHeard = true;  // some destination takes the LFO's value
  // Read per voice that has expression of its own (voice_expression.h).
  double pressureToCutoff = 0.0;
  double slideToCutoff = 0.0;
  double pressureToLevel = 0.0;

 private:
  static constexpr int32_t kFullChunk = 16;  // kChunkFrames of voice.h
  double computeGlide(int32_t frames) const;
  double computeLfoStep(int32_t frames) const;
  double computeExpressionGlide(int32_t frames) const;

  double glideTime_ = 0.0;
  double lfoRate_ = 0.0;
  double fullChunkGlide_ = 0.0;
  double fullChunkLfoStep_ = 0.0;
  double fullChunkExpressionGlide_ = 0.0;
};

}  // namespace Tindral
