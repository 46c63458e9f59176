// Choice of the wavetable band level for a played frequency: the lowest level whose
// harmonic limit (1024 >> level) still fits below half the sample rate.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Tindral {

// Level 0..10 for a copy sounding at `frequency` Hz: 0 when 1024 harmonics fit, otherwise
// ceil(log2(1024 / H)) with H = (0.5 x sample rate) / max(frequency, 1) the number of
// harmonics below half the sample rate.
inline int32_t bandLevel(double frequency, double sampleRate) {
  const double harmonics = (0.5 * sampleRate) / std::max(frequency, 1.0);
  if (harmonics >= 1024.0) return 0;
  const double level = std::ceil(std::log2(1024.0 / harmonics));
  if (!(level > 0.0)) return 0;  // also catches NaN
  return level >= 10.0 ? 10 : static_cast<int32_t>(level);
}

// The same answer without the divisions and the logarithm wherever it is plain, for the
// per-copy, per-voice, per-chunk use. q = max(f, 1) x 2048 / sample rate equals 1024 / H
// to within a few units in the last place; unless q lies within a billionth of a power of
// two, its binary exponent e gives ceil(log2 q) = e directly. Near a power of two (and
// for anything unusual) the exact formula decides.
class BandLevelChooser {
 public:
  explicit BandLevelChooser(double sampleRate) : sampleRate_(sampleRate), scale_(2048.0 / sampleRate) {}

  int32_t operator()(double frequency) const {
    const double q = std::max(frequency, 1.0) * scale_;
    const uint64_t bits = std::bit_cast<uint64_t>(q);
    const int32_t e = static_cast<int32_t>((bits >> 52) & 0x7ff) - 1022;  // q = m 2^e, m in [0.5, 1)
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    constexpr uint64_t kMargin = uint64_t(1) << 24;  // 2^-28 of the binade
    const bool clear = fraction > kMargin && fraction < (uint64_t(1) << 52) - kMargin;
    if (clear && e > -1000 && e <= 11) return e <= 0 ? 0 : std::min(e, 10);
    return bandLevel(frequency, sampleRate_);
  }

 private:
  double sampleRate_;
  double scale_;
};

}  // namespace Tindral
