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

  // Above 0.9 the sample is replaced by its tanh, so the curve jumps there
  // (0.9 stays 0.9, 0.95 becomes about 0.740).
  static float clip(float x) { return std::fabs(x) > 0.9f ? std::tanh(x) : x; }
};

}  // namespace Tindral
