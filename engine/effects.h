// The effects after Heat: stereo chorus and ping-pong delay frame by frame, then the reverb
// over the same 64 frames, stage by stage. Each one is frozen (neither read nor written)
// while its mix is at 0.001 or below.
#pragma once

#include <array>
#include <cstdint>

#include "engine/allpass.h"
#include "engine/comb.h"
#include "engine/delay_line.h"
#include "model/params.h"

namespace Tindral {

// What the effects read from the parameters, once per block (plain values, made safe
// where used).
struct EffectsSettings {
  double chorusMix = 0.0;
  double delayTime = 0.375;  // seconds
  double delayFeedback = 0.35;
  double delayMix = 0.0;
  double reverbSize = 0.6;
  double reverbMix = 0.0;

  static EffectsSettings fromParams(const PlainValues& p) {
    using namespace ParamId;
    return {p[ChorusMix], p[DelayTime], p[DelayFeedback], p[DelayMix], p[ReverbSize], p[ReverbMix]};
  }
};

class Effects {
 public:
  static constexpr int32_t kCombs = 8;
  static constexpr int32_t kAllpasses = 4;
  static constexpr int32_t kChunk = 64;  // frames of chorus sweep computed ahead

  Effects();

  // Sizes every buffer for the rate and clears. Never called on the audio thread while
  // it renders; the only place that allocates.
  void prepare(double sampleRate);

  // Zeroes all buffers, write indices, comb and allpass positions and damping memories.
  void clear();

  // In place, once per engine block.
  void process(float* left, float* right, int32_t frames, const EffectsSettings& settings);

  // Buffer lengths, for inspection: side 0 left, 1 right.
  int32_t chorusLength() const { return chorus_[0].length(); }
  int32_t delayLength() const { return delay_[0].length(); }
  int32_t combLength(int32_t side, int32_t i) const { return combs_[side][i].length(); }
  int32_t allpassLength(int32_t side, int32_t i) const { return allpasses_[side][i].length(); }
  double smoothedDelayTime() const { return smoothedDelayTime_; }
  double chorusPhase() const { return chorusPhase_; }

 private:
  double sampleRate_ = 44100.0;
  std::array<DelayLine, 2> chorus_;
  int32_t chorusWrite_ = 0;
  double chorusPhase_ = 0.0;
  std::array<DelayLine, 2> delay_;
  int32_t delayWrite_ = 0;
  double smoothedDelayTime_ = 0.375;
  std::array<std::array<Comb, kCombs>, 2> combs_;
  std::array<std::array<Allpass, kAllpasses>, 2> allpasses_;
};

}  // namespace Tindral
