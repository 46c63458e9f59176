// Unison copies of one oscillator: the detune ratio and the left and right pan gains of
// each copy, computed once per chunk from the copy count, detune depth and stereo width.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace Tindral {

struct UnisonTable {
  static constexpr int32_t kMaxCopies = 8;

  int32_t count = 1;
  std::array<double, kMaxCopies> ratio{};
  std::array<float, kMaxCopies> gainLeft{};
  std::array<float, kMaxCopies> gainRight{};

  // count is already clamped to 1..8. Copy 0 is the lowest-detuned copy and sits furthest
  // left; the copies spread evenly from -1 to +1 (a single copy sits at 0, in the centre).
  static UnisonTable compute(int32_t count, double detune, double stereo) {
    UnisonTable t;
    t.count = count;
    // Equal-power sum over the copies; 1.4142 (not the full-precision root of two) puts a
    // centred copy at 0.99999 per side.
    const float g = 1.0f / std::sqrt(static_cast<float>(count));
    const double depth = std::sqrt(detune) * detune;  // detune^1.5
    for (int32_t i = 0; i < count; ++i) {
      const double c = count > 1 ? 2.0 * i / (count - 1) - 1.0 : 0.0;
      t.ratio[i] = std::pow(2.0, depth * c * 0.05);
      const double theta = (c * stereo + 1.0) * 0.7853981633974483;
      t.gainLeft[i] = static_cast<float>(std::cos(theta) * g * 1.4142);
      t.gainRight[i] = static_cast<float>(std::sin(theta) * g * 1.4142);
    }
    return t;
  }
};

}  // namespace Tindral
