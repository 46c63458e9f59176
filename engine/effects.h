// The effects after Heat: stereo chorus, ping-pong delay and reverb, in one per-frame loop.
// Each one is frozen (neither read nor written) while its mix is at 0.001 or below.
#pragma once

#include <cstdint>

namespace Tindral {

class Effects {
 public:
  Effects();

  // Sizes every buffer for the rate and clears. Never called on the audio thread while
  // it renders; the only place that allocates.
  void prepare(double sampleRate);

  // Zeroes all buffers, write indices, comb and allpass positions and damping memories.
  void clear();

  // In place, once per engine block; params are the engine's 69 plain values.
  void process(float* left, float* right, int32_t frames, const double* params);

 private:
  double sampleRate_ = 44100.0;
};

}  // namespace Tindral
