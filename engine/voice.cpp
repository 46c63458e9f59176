// The voice renderer: per chunk and voice its control values (glide, LFO, pitch, cutoff,
// band levels) from the block's settings (voice_settings.h), then the audio of its frames.
//
// The audio is computed stage by stage over the chunk rather than frame by frame. Each
// unison copy's phases are a scalar recurrence written into a small array; the table
// reads, interpolation, gains and accumulation then run over the chunk's frames in vector
// lanes (voice_kernels.h; voice_kernels_avx2.h where the processor has AVX2). The envelopes run ahead of the
// filters, and the filters of two voices share a vector (voice_filter.h). Every frame still adds oscillator
// B's copies first (copy 0, 1, ...), then A's, then sub and noise, every voice still draws from the generator
// in pool order, and the voices are still added to the output in pool order, so the samples are bit for bit
// those of a frame-by-frame loop; only independent work is regrouped.
//
// The chunk is compiled twice (renderChunk): with voices that have expression of their own,
// and without any, where no voice is asked and the code is that of a chunk before
// expression existed. The chunk's steps are marked always_inline so that both builds inline
// them as a single caller would; called from two places, the compiler would call them
// instead, and the chunk would cost more than it did.
#include "engine/voice.h"

#include <algorithm>
#include <cmath>

#include "engine/band_level.h"
#include "engine/fast_sin.h"
#include "engine/fast_tanh.h"
#include "engine/math_constants.h"
#include "engine/unison.h"
#include "engine/voice_filter.h"
#include "engine/voice_kernels.h"
#include "engine/voice_kernels_avx2.h"
#include "engine/wavetable_bank.h"
#include "model/params.h"

namespace Tindral {
namespace {

// Clamp to 0..1 that also maps NaN to 0 (std::max puts the constant first for that).
float clampUnit(float x) {
  return std::min(1.0f, std::max(0.0f, x));
}

double exp2Of(double x) {
  return std::exp2(x);
}

// An oscillator's frequency in Hz.
double oscillatorFrequency(const OscillatorSettings& o, double basePitch, Recall& recall) {
  return 440.0 * recall((basePitch + o.pitchOffset - 69.0) * 0.08333333333333333, exp2Of);
}

// Clamped position, per-copy phase increments and band levels of one oscillator at
// frequency f for this chunk; the run kept from the last chunk when its key is the same.
void prepareOscillator(const OscillatorSettings& o, const WavetableBank& bank,
                       const BandLevelChooser& bandLevel, double f, float positionOffset, double sampleRate,
                       int32_t bandBias, OscillatorRun& run, OscillatorRunKey& kept) {
  const float position = clampUnit(positionOffset + o.position);
  const OscillatorRunKey key{f, position, o.table, o.unison.count, o.detune, sampleRate, bandBias};
  if (key == kept) return;
  kept = key;
  const WavetableBank::FramePair frames = WavetableBank::framePair(position);
  run.framePart = frames.part;
  for (int32_t i = 0; i < o.unison.count; ++i) {
    const double fi = f * o.unison.ratio[i];
    run.increment[i] = fi / sampleRate;
    int32_t level = bandLevel(fi);
    // FM brightens A; reading duller tables keeps it from aliasing (never up to silence).
    if (bandBias > 0) level = std::max(level, std::min(level + bandBias, 9));
    run.rowA[i] = bank.row(o.table, level, frames.first);
    run.rowB[i] = run.rowA[i] + (frames.second - frames.first) * WavetableBank::kRowStride;
  }
}

float lfoValue(const Voice& v, LfoWaveform shape) {
  const double p = v.lfoPhase;
  switch (shape) {
    case LfoWaveform::Triangle:
      return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case LfoWaveform::SawDown:
      return static_cast<float>(1.0 - 2.0 * p);
    case LfoWaveform::Square:
      return p < 0.5 ? 1.0f : -1.0f;
    case LfoWaveform::Random:
      return v.lfoHeld;
    case LfoWaveform::Sine:
      break;
  }
  return static_cast<float>(std::sin(kTwoPi * p));
}

// The part of the settings that depends on the chunk's length.
struct ChunkTiming {
  double glide;    // approach factor; 0 jumps to the target
  double lfoStep;  // cycles
};

// Octaves of cutoff at full pressure or slide with the amount at 100 %, and at full
// brightness.
constexpr double kPressureOctaves = 4.0;
constexpr double kSlideOctaves = 4.0;
constexpr double kBrightnessOctaves = 2.0;

// A voice's control values for one chunk (the voice snapshot).
struct VoiceControl {
  SvfCoefficients first;
  SvfCoefficients second;  // the 24 dB low-pass's second section
  double subIncrement = 0.0;
  float velocityGain = 1.0f;
};

// Glide, LFO, modulation, pitch, cutoff and band levels, in that order; advances the
// voice's glide and LFO (drawing from the generator when the LFO wraps).
// kExpressive: the voice has expression of its own (voice_expression.h); a neutral voice
// takes none of its arithmetic, so its code is what it was before expression existed.
template <bool kExpressive>
[[gnu::always_inline]] inline void updateControl(Voice& v, Rng& rng, const VoiceSettings& c, ChunkTiming t,
                                                 [[maybe_unused]] int32_t frames, const WavetableBank& bank,
                                                 VoiceControl& out) {
  v.currentPitch = (v.currentPitch - v.targetPitch) * t.glide + v.targetPitch;
  const VoiceExpression& x = v.expression;
  if constexpr (kExpressive) v.expression.glide(c.expressionGlideFor(frames));
  // Without a destination the LFO's value is only ever multiplied by zero, and adding that
  // signed zero to the other terms changes no result, so its sine is not taken.
  const float lfo = c.lfoHeard ? lfoValue(v, c.lfoShape) : 0.0f;
  v.lfoPhase += t.lfoStep;
  if (v.lfoPhase >= 1.0) {
    v.lfoPhase -= std::floor(v.lfoPhase);
    v.lfoHeld = rng.bipolar();  // on every wrap, whatever the shape
  }
  const float env = v.mod.level;  // as the previous chunk left it
  const float positionOffset = static_cast<float>(lfo * c.lfoToPosition * 0.5 + env * c.modEnvToPosition);
  double basePitch = v.currentPitch + c.bend + lfo * (c.lfoToPitch * 2.0 + c.modWheel * 0.5);
  if constexpr (kExpressive) basePitch += x.bend.value;
  // Key tracking follows the key's pitch (the note number in the standard tuning), not the
  // glided or bent pitch.
  // The exponentials and the tangent come back from the last chunk while their arguments
  // stay the same (a held note at a steady pitch and cutoff).
  double cutoffOctaves =
      (v.keyPitch - 60.0) * c.keyTrack / 12.0 + lfo * c.lfoToCutoff * 3.0 + env * c.envToCutoff * 7.0;
  if constexpr (kExpressive) {
    cutoffOctaves += x.pressure.value * c.pressureToCutoff * kPressureOctaves +
                     x.slide.value * c.slideToCutoff * kSlideOctaves +
                     x.brightness.value * kBrightnessOctaves;
  }
  double cutoff = c.cutoff * v.cutoff(cutoffOctaves, exp2Of);
  cutoff = std::min(0.45 * c.sampleRate, std::max(20.0, cutoff));
  // SvfCoefficients::fromCutoff's steps, with the tangent recalled.
  const float g =
      static_cast<float>(v.tangent(kPi * cutoff / c.sampleRate, [](double x) { return std::tan(x); }));
  out.first = SvfCoefficients::fromG(g, c.damping);
  out.second = SvfCoefficients::fromG(out.first.g, 1.414f);
  double frequencyA = 0.0;
  if (c.a.on) {
    frequencyA = oscillatorFrequency(c.a, basePitch, v.pitchA);
    prepareOscillator(c.a, bank, c.bandLevel, frequencyA, positionOffset, c.sampleRate,
                      c.fmActive ? c.fmBandBias : 0, v.runA, v.keyA);
  }
  if (c.bRuns) {
    // Both oscillators at one pitch (a common patch) share the exponential.
    const double frequencyB = c.a.on && c.b.pitchOffset == c.a.pitchOffset
                                  ? frequencyA
                                  : oscillatorFrequency(c.b, basePitch, v.pitchB);
    prepareOscillator(c.b, bank, c.bandLevel, frequencyB, positionOffset, c.sampleRate, 0, v.runB, v.keyB);
  }
  if (c.subOn) out.subIncrement = 440.0 * v.sub((basePitch - 81.0) / 12.0, exp2Of) / c.sampleRate;
  out.velocityGain = c.velocitySensitivity * v.velocity * v.velocity + (1.0f - c.velocitySensitivity);
  if constexpr (kExpressive) {
    const double level = (1.0 - c.pressureToLevel) + c.pressureToLevel * x.pressure.value;
    out.velocityGain *= static_cast<float>(x.volume.value * level);
  }
}

// Places a voice with a pan of its own between the channels: the far side fades out, the
// near side stays whole, and the centre leaves both as they are.
void applyPan(const VoiceExpression& x, float* left, float* right, int32_t n) {
  const double pan = x.pan.value;
  if (pan == 0.0) return;
  const auto gainLeft = static_cast<float>(pan > 0.0 ? 1.0 - pan : 1.0);
  const auto gainRight = static_cast<float>(pan < 0.0 ? 1.0 + pan : 1.0);
  for (int32_t f = 0; f < n; ++f) {
    left[f] *= gainLeft;
    right[f] *= gainRight;
  }
}

// advanceCopies in the chosen build: AVX2 for whole groups of four copies, the baseline
// kernel for the rest.
void advanceCopiesWith(bool avx2, double* phases, const double* increments, int32_t count,
                       double (*out)[kChunkFrames], int32_t n) {
  const int32_t done = avx2 ? voiceKernels::avx2::advanceCopies(phases, increments, count, out, n) : 0;
  voiceKernels::advanceCopies(phases + done, increments + done, count - done, out + done, n);
}

// fastTanh in place, through the AVX2 build where chosen.
void tanhWith(bool avx2, float* x, int32_t n) {
  const int32_t done = avx2 ? voiceKernels::avx2::tanhInPlace(x, n) : 0;
  fastTanh(x + done, n - done);
}

// fastSinOfPhases, through the AVX2 build where chosen.
void sinOfPhasesWith(bool avx2, const double* phase, float* out, int32_t n) {
  const int32_t done = avx2 ? voiceKernels::avx2::sinOfPhases(phase, out, n) : 0;
  fastSinOfPhases(phase + done, out + done, n - done);
}

// One copy over the chunk for phases of any size (reached only when an increment of a
// whole cycle per frame or more has let a phase grow): the read's own 64-bit truncation.
void readCopyWide(const OscillatorRun& run, int32_t copy, const double* phase, const float* m, double depth,
                  voiceKernels::CopyGains g, bool add, float* sumL, float* sumR, float* raw, int32_t n) {
  using namespace voiceKernels;
  double modulated[kChunkFrames];
  if (m != nullptr) {
    modulatedPhasesWide(phase, m, depth, modulated, n);
    phase = modulated;
  }
  int32_t index[kChunkFrames];
  float part[kChunkFrames];
  float s[kChunkFrames];
  sampleIndicesWide(phase, index, part, n);
  interpolate(run.rowA[copy], run.rowB[copy], run.framePart, index, part, s, n);
  if (raw != nullptr) std::copy(s, s + n, raw);
  if (add) accumulate(s, g.level, g.left, g.right, sumL, sumR, n);
}

// Every copy of one oscillator into the sums, in copy order. Runs of copies whose phases
// stay small go through the copy kernels: the AVX2 kernel, where chosen, for the whole
// groups of eight frames, the baseline kernel for the rest. Any other copy takes the wide
// read. raw, when not null, receives copy 0's samples.
template <bool kModulated, bool kAdd>
[[gnu::always_inline]] inline void readOscillator(bool avx2, const OscillatorRun& run,
                                                  const UnisonTable& unison, float level,
                                                  const double (*phases)[kChunkFrames], const bool* small,
                                                  int32_t count, const float* m, double depth, float* sumL,
                                                  float* sumR, float* raw, int32_t n) {
  using namespace voiceKernels;
  int32_t i = 0;
  while (i < count) {
    float* copyRaw = i == 0 ? raw : nullptr;
    if (!small[i]) {
      const CopyGains g{level, unison.gainLeft[i], unison.gainRight[i]};
      readCopyWide(run, i, phases[i], m, depth, g, kAdd, sumL, sumR, copyRaw, n);
      ++i;
      continue;
    }
    int32_t end = i + 1;
    while (end < count && small[end]) ++end;
    const CopyRun copies{
        run.rowA + i, run.rowB + i,  phases + i, unison.gainLeft.data() + i, unison.gainRight.data() + i,
        level,        run.framePart, end - i};
    const int32_t done =
        avx2 ? avx2::readCopies<kModulated, kAdd>(copies, m, depth, sumL, sumR, copyRaw, n) : 0;
    for (int32_t c = i; c < end && done < n; ++c) {
      const CopyGains g{level, unison.gainLeft[c], unison.gainRight[c]};
      float* r = c == 0 && raw != nullptr ? raw + done : nullptr;
      readCopy<kModulated, kAdd>(run.rowA[c], run.rowB[c], run.framePart, phases[c] + done,
                                 m == nullptr ? nullptr : m + done, depth, g, sumL + done, sumR + done, r,
                                 n - done);
    }
    i = end;
  }
}

// The voice's oscillators, sub and noise summed per channel, then driven: the filter's
// inputs for the chunk's n frames, in sumL and sumR (of kChunkFrames floats each).
[[gnu::always_inline]] inline void renderFilterInputs(Voice& v, Rng& rng, const VoiceSettings& c,
                                                      const VoiceControl& k, bool avx2, float* sumL,
                                                      float* sumR, int32_t n) {
  using namespace voiceKernels;
  // All of both arrays: a fixed size is a few vector stores, a variable one a call.
  std::fill(sumL, sumL + kChunkFrames, 0.0f);
  std::fill(sumR, sumR + kChunkFrames, 0.0f);
  float modulator[kChunkFrames] = {};  // B's copy 0, raw table value
  double phases[UnisonTable::kMaxCopies][kChunkFrames];
  bool small[UnisonTable::kMaxCopies];
  float s[kChunkFrames];

  // Oscillator B first: each frame adds B's copies before A's. Without B on, its copy 0
  // still runs, silently, when it modulates A.
  const int32_t bCopies = c.b.on ? c.b.unison.count : (c.fmActive ? 1 : 0);
  for (int32_t i = 0; i < bCopies; ++i) small[i] = phasesStaySmall(v.phasesB[i], v.runB.increment[i], n);
  advanceCopiesWith(avx2, v.phasesB.data(), v.runB.increment, bCopies, phases, n);
  if (c.b.on) {
    readOscillator<false, true>(avx2, v.runB, c.b.unison, c.b.level, phases, small, bCopies, nullptr, 0.0,
                                sumL, sumR, modulator, n);
  } else {
    readOscillator<false, false>(avx2, v.runB, c.b.unison, c.b.level, phases, small, bCopies, nullptr, 0.0,
                                 sumL, sumR, modulator, n);
  }

  if (c.a.on) {
    // Every copy of A is bent by B's copy 0; the stored phases stay unmodulated.
    const float* m = c.fmActive ? modulator : nullptr;
    const double bend = c.fmActive ? largestMagnitude(modulator, n) * c.fmDepth : 0.0;
    const int32_t aCopies = c.a.unison.count;
    for (int32_t i = 0; i < aCopies; ++i)
      small[i] = phasesStaySmall(v.phasesA[i], v.runA.increment[i], n, bend);
    advanceCopiesWith(avx2, v.phasesA.data(), v.runA.increment, aCopies, phases, n);
    if (m != nullptr) {
      readOscillator<true, true>(avx2, v.runA, c.a.unison, c.a.level, phases, small, aCopies, m, c.fmDepth,
                                 sumL, sumR, nullptr, n);
    } else {
      readOscillator<false, true>(avx2, v.runA, c.a.unison, c.a.level, phases, small, aCopies, nullptr, 0.0,
                                  sumL, sumR, nullptr, n);
    }
  }

  if (c.subOn) {
    double subPhases[kChunkFrames];
    const bool inRange = v.subPhase >= 0.0 && v.subPhase + k.subIncrement * n < kFastSinLimit;
    v.subPhase = advancePhases(v.subPhase, k.subIncrement, subPhases, n);
    if (inRange) {
      sinOfPhasesWith(avx2, subPhases, s, n);
    } else {
      for (int32_t f = 0; f < n; ++f) s[f] = sinOfPhase(subPhases[f]);
    }
    if (c.subSquare) {
      for (int32_t f = 0; f < n; ++f) s[f] *= 6.0f;
      tanhWith(avx2, s, n);
    }
    for (int32_t f = 0; f < n; ++f) {
      sumL[f] += s[f] * c.subLevel;
      sumR[f] += s[f] * c.subLevel;
    }
  }

  if (c.noiseOn) {
    // The draws, left then right frame by frame, are a chain; what is made of them is not,
    // so it runs in vector lanes afterwards.
    uint32_t drawsL[kChunkFrames];
    uint32_t drawsR[kChunkFrames];
    for (int32_t f = 0; f < n; ++f) {
      drawsL[f] = rng.next();
      drawsR[f] = rng.next();
    }
    for (int32_t f = 0; f < n; ++f) {
      sumL[f] += Rng::noiseOf(drawsL[f]) * c.noiseLevel;
      sumR[f] += Rng::noiseOf(drawsR[f]) * c.noiseLevel;
    }
  }

  // Filter inputs, driven; the saturator runs over the whole chunk at once.
  for (int32_t f = 0; f < n; ++f) {
    sumL[f] = 0.5f * sumL[f];
    sumR[f] = 0.5f * sumR[f];
  }
  if (c.driveOn) {
    for (int32_t f = 0; f < n; ++f) {
      sumL[f] = sumL[f] * c.preGain;
      sumR[f] = sumR[f] * c.preGain;
    }
    tanhWith(avx2, sumL, n);
    tanhWith(avx2, sumR, n);
    for (int32_t f = 0; f < n; ++f) {
      sumL[f] = sumL[f] * 2.0f * c.postGain;
      sumR[f] = sumR[f] * 2.0f * c.postGain;
    }
  }
}

// The amp envelope's gain for each frame (velocity included); the mod envelope steps along.
[[gnu::always_inline]] inline void envelopeGains(Voice& v, const VoiceSettings& c, float velocityGain,
                                                 float* gain, int32_t n) {
  Envelope amp = v.amp;
  Envelope mod = v.mod;
  amp.run(c.ampEnv, gain, n);
  for (int32_t f = 0; f < n; ++f) gain[f] = velocityGain * gain[f];
  mod.run(c.modEnv, nullptr, n);  // only where it ends matters, for the next chunk
  v.amp = amp;
  v.mod = mod;
}

// Per voice of the chunk: its filter inputs, outputs and gains.
struct VoiceWork {
  Voice* voice;
  float inLeft[kChunkFrames];
  float inRight[kChunkFrames];
  float outLeft[kChunkFrames];
  float outRight[kChunkFrames];
  float gain[kChunkFrames];
};

}  // namespace

namespace voiceKernels {
namespace {
// Asked once, at load time (off the audio thread, and without the guard of a local
// static); here rather than in the AVX2 file, which must not run before the answer is known.
KernelSet detectKernelSet() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? KernelSet::Avx2 : KernelSet::Baseline;
}
const KernelSet kBestKernelSet = detectKernelSet();
}  // namespace

KernelSet bestKernelSet() {
  return kBestKernelSet;
}
}  // namespace voiceKernels

namespace {
// kAnyExpressive: some voice may have expression of its own, so each voice is asked; without
// it every voice takes the neutral path untested, the code of a chunk before expression existed.
template <bool kAnyExpressive>
void renderChunk(VoicePool& voices, Rng& rng, const VoiceSettings& c, float* left, float* right,
                 int32_t frames, bool avx2) {
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
  if (std::none_of(voices.begin(), voices.end(), [](const Voice& v) { return v.active; })) return;
  const ChunkTiming timing{c.glideFor(frames), c.lfoStepFor(frames)};
  const WavetableBank& bank = WavetableBank::instance();

  // Control values, oscillators, random draws and envelopes, voice by voice in pool
  // order: the generator's draws (LFO wraps, noise) come in exactly that order.
  VoiceWork work[kVoiceCount];
  voiceFilter::Job jobs[kVoiceCount];
  int32_t count = 0;
  for (Voice& v : voices) {
    if (!v.active) continue;
    VoiceWork& w = work[count];
    w.voice = &v;
    VoiceControl control;
    if (kAnyExpressive && !v.expression.neutral) {
      updateControl<true>(v, rng, c, timing, frames, bank, control);
    } else {
      updateControl<false>(v, rng, c, timing, frames, bank, control);
    }
    renderFilterInputs(v, rng, c, control, avx2, w.inLeft, w.inRight, frames);
    envelopeGains(v, c, control.velocityGain, w.gain, frames);
    jobs[count] = {&v.filter[Voice::kLeft1],
                   &v.filter[Voice::kLeft2],
                   &v.filter[Voice::kRight1],
                   &v.filter[Voice::kRight2],
                   control.first,
                   control.second,
                   w.inLeft,
                   w.inRight,
                   w.outLeft,
                   w.outRight};
    ++count;
  }

  // The filters depend on nothing but their own voice, so two voices share a vector.
  // AVX2 takes whole groups of four voices where chosen; the pairs take the rest.
  const int32_t filtered = avx2 ? voiceKernels::avx2::filterJobs(c.filterType, jobs, count, frames) : 0;
  voiceFilter::Job* rest = jobs + filtered;
  const int32_t restCount = count - filtered;
  switch (c.filterType) {
    case FilterMode::LowPass24:
      voiceFilter::filterAll<FilterMode::LowPass24>(rest, restCount, frames);
      break;
    case FilterMode::BandPass:
      voiceFilter::filterAll<FilterMode::BandPass>(rest, restCount, frames);
      break;
    case FilterMode::HighPass:
      voiceFilter::filterAll<FilterMode::HighPass>(rest, restCount, frames);
      break;
    case FilterMode::LowPass12:
      voiceFilter::filterAll<FilterMode::LowPass12>(rest, restCount, frames);
      break;
  }

  // Output, voice after voice in pool order.
  for (int32_t i = 0; i < count; ++i) {
    VoiceWork& w = work[i];
    if (kAnyExpressive && !w.voice->expression.neutral)
      applyPan(w.voice->expression, w.outLeft, w.outRight, frames);
    for (int32_t f = 0; f < frames; ++f) {
      left[f] += w.outLeft[f] * w.gain[f];
      right[f] += w.outRight[f] * w.gain[f];
    }
    if (w.voice->amp.stage == Envelope::Idle) w.voice->active = false;
  }
}

}  // namespace

void renderVoiceChunk(VoicePool& voices, Rng& rng, const VoiceSettings& settings, float* left, float* right,
                      int32_t frames, bool anyExpressive) {
  renderVoiceChunk(voices, rng, settings, left, right, frames, voiceKernels::bestKernelSet(), anyExpressive);
}

void renderVoiceChunk(VoicePool& voices, Rng& rng, const VoiceSettings& settings, float* left, float* right,
                      int32_t frames, voiceKernels::KernelSet kernels, bool anyExpressive) {
  const bool avx2 = kernels == voiceKernels::KernelSet::Avx2;
  if (anyExpressive) {
    renderChunk<true>(voices, rng, settings, left, right, frames, avx2);
  } else {
    renderChunk<false>(voices, rng, settings, left, right, frames, avx2);
  }
}

}  // namespace Tindral
