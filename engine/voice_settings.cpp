// The voices' settings from the plain parameter values.
#include "engine/voice_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/voice.h"
#include "engine/wavetable_bank.h"

namespace Tindral {

namespace {

// Oscillator A's or B's parameters, from its first (ParamId::OscAOn or ParamId::OscBOn).
OscillatorSettings oscillatorSettings(const PlainValues& p, int32_t first) {
  using namespace OscParam;
  OscillatorSettings o;
  // An oscillator turned on but with its level at or near zero counts as off, so the constructor
  // can skip its unison table.
  o.on = p[first + On] > 0.5 && p[first + Level] > 0.0001;
  o.table = std::clamp(truncatedValue(p[first + Wavetable]), 0, WavetableBank::kTables - 1);
  o.level = static_cast<float>(p[first + Level]);
  o.position = static_cast<float>(p[first + Position]);
  // In semitones, with fine tuning in cents: octave -1, semitone 7 and fine 50 give -12 + 7 + 0.5
  // = -4.5.
  o.pitchOffset = p[first + Octave] * 12.0 + p[first + Semitone] + p[first + Fine] * 0.01;
  // Only the copy count is set here; the constructor reads it back when it computes the full
  // table.
  o.unison.count = std::clamp(truncatedValue(p[first + Unison]), 1, UnisonTable::kMaxCopies);
  o.detune = p[first + Detune];
  return o;
}

}  // namespace

VoiceSettings::VoiceSettings(const PlainValues& p, double rate) : sampleRate(rate), bandLevel(rate) {
  using namespace ParamId;
  ampEnv = EnvelopeCoefficients::compute(rate, p[AmpAttack], p[AmpDecay], p[AmpSustain], p[AmpRelease]);
  modEnv = EnvelopeCoefficients::compute(rate, p[ModAttack], p[ModDecay], p[ModSustain], p[ModRelease]);
  a = oscillatorSettings(p, OscAOn);
  b = oscillatorSettings(p, OscBOn);
  // A resonance that is not a number counts as none rather than poisoning the filters.
  const double resonance = std::isnan(p[FilterResonance]) ? 0.0 : p[FilterResonance];
  // Resonance 0 gives damping 2.0; the cap at 0.985 keeps damping from falling below 0.03.
  damping = static_cast<float>(2.0 - 2.0 * std::min(resonance, 0.985));
  filterType = filterModeOf(p[ParamId::FilterType]);
  const float drive = static_cast<float>(p[FilterDrive]);
  driveOn = drive > 0.001;
  preGain = 6.0f * drive + 1.0f;
  // Partly offsets preGain: both are 1 at drive 0, while drive 1 gives 7 going in and about 0.29
  // coming out.
  postGain = 1.0f / (2.5f * drive + 1.0f);
  subLevel = static_cast<float>(p[SubLevel]);
  subOn = subLevel > 0.0001;
  subSquare = p[SubShape] > 0.5;
  noiseLevel = static_cast<float>(p[NoiseLevel]);
  noiseOn = noiseLevel > 0.0001;
  bend = p[PitchBend] * p[PitchBendRange];
  glideTime_ = p[Glide];
  lfoShape = lfoWaveformOf(p[ParamId::LfoShape]);
  lfoRate_ = p[LfoRate];
  velocitySensitivity = static_cast<float>(p[VelocitySensitivity]);
  // Squaring gives finer control at low settings: 0.5 yields half a cycle, 1 yields two.
  fmDepth = 2.0 * p[Fm] * p[Fm];
  fmActive = fmDepth > 0.00001 && a.on;
  // B must run even when it is silent itself if it modulates A, so its unison table below depends
  // on this flag and not on b.on.
  bRuns = b.on || fmActive;
  fmBandBias = truncatedValue(p[Fm] * 3.5);
  lfoToPosition = p[LfoToPosition];
  modEnvToPosition = p[ModEnvToPosition];
  lfoToPitch = p[LfoToPitch];
  modWheel = p[ModWheel];
  cutoff = p[FilterCutoff];
  keyTrack = p[FilterKeyTrack];
  lfoToCutoff = p[LfoToCutoff];
  envToCutoff = p[FilterEnvAmount];
  pressureToCutoff = p[PressureToCutoff];
  slideToCutoff = p[SlideToCutoff];
  pressureToLevel = p[PressureToLevel];
  // The LFO's value reaches the sound only through these products (NaN counts as heard).
  lfoHeard = !(lfoToPosition == 0.0 && lfoToPitch * 2.0 + modWheel * 0.5 == 0.0 && lfoToCutoff == 0.0);
  if (a.on) a.unison = UnisonTable::compute(a.unison.count, p[OscADetune], p[OscAStereo]);
  if (bRuns) b.unison = UnisonTable::compute(b.unison.count, p[OscBDetune], p[OscBStereo]);
  // The header keeps its own copy of the chunk length; if the two differed, the stored values
  // would be returned for the wrong length.
  static_assert(kFullChunk == kChunkFrames);
  // These calls read sampleRate, glideTime_ and lfoRate_, so they must stay after those
  // assignments.
  fullChunkGlide_ = computeGlide(kChunkFrames);
  fullChunkLfoStep_ = computeLfoStep(kChunkFrames);
  fullChunkExpressionGlide_ = computeExpressionGlide(kChunkFrames);
}

double VoiceSettings::computeExpressionGlide(int32_t frames) const {
  // The share of the distance still left after the chunk: 16 frames at 48 kHz give exp(-0.083),
  // about 0.92.
  return std::exp(-frames / (kExpressionGlideSeconds * sampleRate));
}

double VoiceSettings::computeGlide(int32_t frames) const {
  const double chunkTime = frames / sampleRate;
  // The threshold also keeps a zero glide time out of the division.
  return glideTime_ > kGlideOff ? std::exp(-chunkTime / glideTime_) : 0.0;
}

double VoiceSettings::computeLfoStep(int32_t frames) const {
  const double chunkTime = frames / sampleRate;
  // In cycles and not wrapped: 16 frames at 48 kHz and 6 Hz give 0.002.
  return chunkTime * lfoRate_;
}

}  // namespace Tindral
