// Heat: a three-band saturation stage between the voices and the effects. Fourth-order
// crossovers split the signal, each band runs through its own curve with first-order
// antiderivative anti-aliasing, and the shaped sum is mixed with the dry signal.
#pragma once

#include <cstdint>

namespace Tindral {

// The static transfer curve of a band (no anti-aliasing, no memory), for displays.
// curve: 0 Tape, 1 Tube, 2 Hard clip, 3 Wavefold; any other value is Tape.
double heatCurve(int32_t curve, double drive, double x);

class Heat {
 public:
  // In place, once per engine block; params are the engine's 69 plain values.
  // Audio thread only; allocates nothing.
  void process(float* left, float* right, int32_t frames, const double* params, double sampleRate);

  // Zeroes every filter section and the shaper memory; the active flag is kept.
  void clear();

  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace Tindral
