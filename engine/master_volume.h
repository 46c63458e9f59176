// The engine's last stage: the smoothed master gain and the output clipper.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tindral {

struct MasterVolume {
  double gain = 0.5;  // linear; starts low so that a new engine fades in

  // In place over one block; volumeDb is the Volume parameter. Returns the largest
  // absolute output sample of both channels (for the idle detector).
  float process(float* left, float* right, int32_t frames, double volumeDb) {
    double target = std::pow(10.0, volumeDb * 0.05);
    // A volume that is not a finite number holds the gain where it is; the gain is never
    // reset, so one NaN would otherwise silence the engine for good.
    if (!std::isfinite(target)) target = gain;
    float peak = 0.0f;
    for (int32_t f = 0; f < frames; ++f) {
      gain = gain + (target - gain) * 0.002;  // one-pole approach per sample
      const float g = static_cast<float>(gain);
      left[f] = clip(left[f] * g);
      right[f] = clip(right[f] * g);
      peak = std::max(peak, std::max(std::fabs(left[f]), std::fabs(right[f])));
    }
    return peak;
  }

  static constexpr float kKnee = 0.9f;      // samples up to this magnitude pass untouched
  static constexpr float kHeadroom = 0.1f;  // what the soft part may add above the knee

  // The output clipper, in float like the samples: untouched up to the knee, then a tanh
  // knee scaled into the last tenth, 0.9 + 0.1 tanh((|x| - 0.9) / 0.1) with x's sign. Its
  // value and slope (1) join the straight part at 0.9, it rises all the way, and it never
  // passes 1. An infinity comes out as 1 with its sign; a NaN as silence, so one bad sample
  // cannot reach the host's mix.
  static float clip(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    if (a != a) return 0.0f;
    return std::copysign(kKnee + kHeadroom * std::tanh((a - kKnee) / kHeadroom), x);
  }
};

}  // namespace Tindral
