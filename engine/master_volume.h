// The engine's last stage: the smoothed master gain and the output clipper.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    int32_t f = 0;
    for (; f < frames; ++f) {
      const double next = gain + (target - gain) * 0.002;  // one-pole approach per sample
      // Once a step no longer moves the gain it never will: the rest of the block uses it
      // as it stands, in the loop below.
      if (next == gain) break;
      gain = next;
      const float g = static_cast<float>(gain);
      left[f] = clip(left[f] * g);
      right[f] = clip(right[f] * g);
      peak = std::max(peak, std::max(std::fabs(left[f]), std::fabs(right[f])));
    }
    const float g = static_cast<float>(gain);
#if defined(__SSE2__)
    // Four frames at a time while no sample reaches the knee (the clipper then changes
    // nothing); outputs are never NaN, so the largest of them is the same in any order.
    const __m128 gains = _mm_set1_ps(g);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 knee = _mm_set1_ps(kKnee);
    __m128 largest = _mm_setzero_ps();
    for (; f + 4 <= frames; f += 4) {
      const __m128 l = _mm_mul_ps(_mm_loadu_ps(left + f), gains);
      const __m128 r = _mm_mul_ps(_mm_loadu_ps(right + f), gains);
      const __m128 al = _mm_and_ps(l, magnitude);
      const __m128 ar = _mm_and_ps(r, magnitude);
      // Not at or below the knee (NaN included): those four frames go one by one.
      if (_mm_movemask_ps(_mm_or_ps(_mm_cmpnle_ps(al, knee), _mm_cmpnle_ps(ar, knee))) != 0) break;
      _mm_storeu_ps(left + f, l);
      _mm_storeu_ps(right + f, r);
      largest = _mm_max_ps(largest, _mm_max_ps(al, ar));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, largest);
    for (float v : lanes) peak = std::max(peak, v);
#endif
    for (; f < frames; ++f) {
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
