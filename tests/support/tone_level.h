// How strongly one frequency sounds in a render, for tests that tell notes apart by pitch.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace Tindral::test {

// Magnitude of the component at `hz` over the second half of x (the first half holds the
// attack), by a Goertzel filter under a Hann window, so that a strong tone a few semitones
// away does not leak into it. A full-scale sine measures about 0.5.
inline double toneLevel(const std::vector<float>& x, double hz, double sampleRate = 48000.0) {
  const double w = 2.0 * M_PI * hz / sampleRate;
  const size_t from = x.size() / 2;
  const double length = static_cast<double>(x.size() - from);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = from; i < x.size(); ++i) {
    const double window = 1.0 - std::cos(2.0 * M_PI * static_cast<double>(i - from) / length);
    const double s0 = x[i] * window + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2) / length;
}

}  // namespace Tindral::test
