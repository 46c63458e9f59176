// Effects chain: buffer sizing per sample rate, and the per-frame chorus, delay and reverb.
#include "engine/effects.h"

#include <cmath>

#include "engine/fast_sin.h"
#include "engine/math_constants.h"

namespace Tindral {

namespace {

constexpr int32_t kCombBase[Effects::kCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int32_t kAllpassBase[Effects::kAllpasses] = {556, 441, 341, 225};
constexpr int32_t kRightSpread = 23;  // the right side's longer buffers give the reverb its width
constexpr double kMaxDelaySeconds = 1.5;

}  // namespace

Effects::Effects() {
  prepare(44100.0);
}

void Effects::prepare(double sampleRate) {
  sampleRate_ = sampleRate;
  const int32_t chorusLength = static_cast<int32_t>(sampleRate * 0.05) + 4;
  const int32_t delayLength = static_cast<int32_t>(sampleRate * 1.6) + 4;  // room for 1.5 s
  for (int32_t side = 0; side < 2; ++side) {
    chorus_[side].resize(chorusLength);
    delay_[side].resize(delayLength);
  }
  const double scale = sampleRate * (1.0 / 44100.0);
  for (int32_t i = 0; i < kCombs; ++i) {
    combs_[0][i].resize(static_cast<int32_t>(kCombBase[i] * scale) + 1);
    combs_[1][i].resize(static_cast<int32_t>((kCombBase[i] + kRightSpread) * scale) + 1);
  }
  for (int32_t i = 0; i < kAllpasses; ++i) {
    allpasses_[0][i].resize(static_cast<int32_t>(kAllpassBase[i] * scale) + 1);
    allpasses_[1][i].resize(static_cast<int32_t>((kAllpassBase[i] + kRightSpread) * scale) + 1);
  }
  clear();
}

void Effects::clear() {
  for (int32_t side = 0; side < 2; ++side) {
    chorus_[side].clear();
    delay_[side].clear();
    for (Comb& c : combs_[side]) c.clear();
    for (Allpass& a : allpasses_[side]) a.clear();
  }
  chorusWrite_ = 0;
  delayWrite_ = 0;
}

void Effects::process(float* left, float* right, int32_t frames, const EffectsSettings& settings) {
  const float chorusMix = static_cast<float>(settings.chorusMix);
  // fmin takes 1.5 for a value that is not a number; the lower bound keeps the read
  // position inside the line.
  double delayTarget = std::fmin(settings.delayTime, kMaxDelaySeconds);
  if (!(delayTarget >= 0.0)) delayTarget = 0.0;
  const float feedback = static_cast<float>(settings.delayFeedback);
  const float delayMix = static_cast<float>(settings.delayMix);
  const float reverbFeedback = static_cast<float>(0.7 + 0.28 * settings.reverbSize);
  const float reverbMix = static_cast<float>(settings.reverbMix);

  const bool chorusOn = chorusMix > 0.001;
  const bool delayOn = delayMix > 0.001;
  const bool reverbOn = reverbMix > 0.001;
  if (!chorusOn && !delayOn && !reverbOn) return;

  const double sr = sampleRate_;
  const double lfoIncrement = 0.33 / sr;
  const float chorusDry = 1.0f - chorusMix * 0.4f;
  DelayLine& chorusL = chorus_[0];
  DelayLine& chorusR = chorus_[1];
  DelayLine& delayL = delay_[0];
  DelayLine& delayR = delay_[1];
  const int32_t chorusLength = chorusL.length();
  const int32_t delayLength = delayL.length();
  int32_t chorusWrite = chorusWrite_;
  double phase = chorusPhase_;
  int32_t delayWrite = delayWrite_;
  double delayTime = smoothedDelayTime_;

  // The chorus sweep is computed a chunk ahead: its sines depend only on the LFO phase, so
  // they run back to back instead of waiting on the frame loop.
  double sweepLeft[kChunk];
  double sweepRight[kChunk];
  for (int32_t start = 0; start < frames; start += kChunk) {
    const int32_t count = frames - start < kChunk ? frames - start : kChunk;
    if (chorusOn) {
      for (int32_t i = 0; i < count; ++i) {
        phase += lfoIncrement;
        if (phase >= 1.0) phase -= 1.0;
        double sinTheta, cosTheta;
        fastSinCos(kTwoPi * phase, sinTheta, cosTheta);
        // 11 ms +- 3.5 ms, the right side a quarter cycle ahead.
        sweepLeft[i] = (sinTheta * 0.0035 + 0.011) * sr;
        sweepRight[i] = (cosTheta * 0.0035 + 0.011) * sr;
      }
    }
    for (int32_t i = 0; i < count; ++i) {
      const int32_t n = start + i;
      float l = left[n];
      float r = right[n];

      if (chorusOn) {
        chorusL.write(chorusWrite, l);
        chorusR.write(chorusWrite, r);
        const float tapL = chorusL.read(chorusWrite - sweepLeft[i]);
        const float tapR = chorusR.read(chorusWrite - sweepRight[i]);
        chorusWrite = (chorusWrite + 1) % chorusLength;
        l = tapL * chorusMix * 0.8f + chorusDry * l;
        r = tapR * chorusMix * 0.8f + chorusDry * r;
      }

      if (delayOn) {
        delayTime += (delayTarget - delayTime) * 0.0005;
        const double position = delayWrite - delayTime * sr;
        const float tapL = delayL.read(position);
        const float tapR = delayR.read(position);
        // Feedback crosses sides: an echo of the left returns on the right, then left again.
        delayL.write(delayWrite, tapR * feedback + l);
        delayR.write(delayWrite, tapL * feedback + r);
        delayWrite = (delayWrite + 1) % delayLength;
        l = l + tapL * delayMix;
        r = r + tapR * delayMix;
      }

      left[n] = l;
      right[n] = r;
    }

    // Nothing before the reverb depends on it, so it runs over the whole chunk afterwards,
    // comb by comb and allpass by allpass: each frame still sums the combs in their order
    // and passes the allpasses in theirs.
    if (reverbOn) {
      float* l = left + start;
      float* r = right + start;
      float in[kChunk];
      float sumL[kChunk] = {};
      float sumR[kChunk] = {};
      for (int32_t i = 0; i < count; ++i) in[i] = (r[i] + l[i]) * 0.015f;
      for (int32_t k = 0; k < kCombs; ++k) {
        combs_[0][k].addRun(in, reverbFeedback, sumL, count);
        combs_[1][k].addRun(in, reverbFeedback, sumR, count);
      }
      for (int32_t k = 0; k < kAllpasses; ++k) {
        allpasses_[0][k].run(sumL, count);
        allpasses_[1][k].run(sumR, count);
      }
      for (int32_t i = 0; i < count; ++i) {
        l[i] = l[i] + sumL[i] * reverbMix * 3.0f;
        r[i] = r[i] + sumR[i] * reverbMix * 3.0f;
      }
    }
  }

  chorusWrite_ = chorusWrite;
  chorusPhase_ = phase;
  delayWrite_ = delayWrite;
  smoothedDelayTime_ = delayTime;
}

}  // namespace Tindral
